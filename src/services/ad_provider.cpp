/*
 * Guards access to the engine's advert service. The static calls look the service up each time and
 * need no live provider, but they find it uninitialised until a provider's Start has run.
 */
#include "services/ad_provider.h"

#include "platform/core/engine_locals.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/scene/scene_singleton.h"
#include "platform/services/services.h"
#include "services/analytics_provider.h"
#include "session/game_settings.h"

// The comma expression registers the pointer during static initialisation, then yields its
// starting value, nullptr.
AdProvider* AdProvider::msInstance = (EngineLocals::Register(AdProvider::msInstance), nullptr);

namespace {

AdService* Ads() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? &engine->services().ads() : nullptr;
}

}  // namespace

bool AdProvider::IsVideoAdAvailable() {
  AdService* ads = Ads();
  return ads && ads->IsInitialized() && ads->IsReady(ksVideoPlacementName);
}

void AdProvider::ShowVideoAd() {
  if (!IsVideoAdAvailable()) return;
  AnalyticsProvider::LogEvent("ad_video");
  // Ads() cannot be null here, since the availability check above has already failed without an
  // engine.
  Ads()->Show(ksVideoPlacementName);
}

bool AdProvider::IsShowingAd() {
  AdService* ads = Ads();
  return ads && ads->IsInitialized() && ads->IsShowing();
}

void AdProvider::Awake() {
  ClaimSceneSingleton(msInstance, *this);
}

void AdProvider::Start() {
  const GameSettings* settings = GameSettings::Instance();
  const bool testMode = settings ? settings->developmentBuild() : !GameSettings::kReleaseBuild;
  gameObject()->engine().services().ads().Initialize(ksGooglePlayAdId, testMode);
}

void AdProvider::OnDestroy() {
  ReleaseSceneSingleton(msInstance, *this);
}
