// AnalyticsProvider: sends each custom event to the analytics service and, while the social
// SDK is initialised, to its app-event log. Names and parameters go out unchanged; the
// services' results are ignored.
#pragma once

#include <string>

#include "platform/services/services.h"

class AnalyticsProvider {
 public:
  AnalyticsProvider() = delete;

  static void LogEvent(const std::string& name);
  static void LogEvent(const std::string& name, const EventParams& eventData);
};
