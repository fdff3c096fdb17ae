/*
 * Both overloads send to analytics first and then to the social log, and drop the event when no
 * engine runs.
 */
#include "services/analytics_provider.h"

#include "platform/engine.h"

void AnalyticsProvider::LogEvent(const std::string& name) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  Services& services = engine->services();
  services.analytics().CustomEvent(name);
  // The null pointer takes the place of the parameters that the other overload passes.
  if (services.social().IsInitialized()) services.social().LogAppEvent(name, std::nullopt, nullptr);
}

void AnalyticsProvider::LogEvent(const std::string& name, const EventParams& eventData) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  Services& services = engine->services();
  services.analytics().CustomEvent(name, eventData);
  if (services.social().IsInitialized())
    services.social().LogAppEvent(name, std::nullopt, &eventData);
}
