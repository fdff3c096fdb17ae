// AdProvider: starts the video-advert service once per program run and shows an advert of
// the "video" placement when asked and one is ready. One provider lives for the whole run,
// kept across scene loads; a provider created while one exists removes its object.
#pragma once

#include "platform/core/object.h"

class AdProvider : public Component {
 public:
  /// The advert service's game identifiers per store build (identifiers, not secrets).
  static constexpr const char* ksItunesAdId = "3817460";
  static constexpr const char* ksGooglePlayAdId = "3817461";
  static constexpr const char* ksVideoPlacementName = "video";

  /// The live provider, or nullptr.
  static AdProvider* Instance() { return msInstance; }

  // Static operations; they read the service's state on every call and are silent when it is
  // not initialised (or no engine runs).
  /// True when the service is initialised and the "video" placement is ready.
  static bool IsVideoAdAvailable();
  /// When an advert is ready: sends "ad_video", then shows it. Otherwise nothing, no retry.
  static void ShowVideoAd();
  /// True when the service is initialised and an advert is on screen.
  static bool IsShowingAd();

 protected:
  /// Becomes the Instance (kept across scene loads) or destroys its object when one exists.
  void Awake() override;
  /// Initialises the service with the Google Play identifier; development builds (the
  /// settings' developmentBuild; without settings, any build but a release) ask for test adverts.
  void Start() override;
  void OnDestroy() override;

 private:
  static AdProvider* msInstance;  // non-owning
};
