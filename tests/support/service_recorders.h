// Recorders of the outside services for tests: each keeps every call it receives, and all of
// them write one line per call into a shared journal, so a test can check the order of calls
// across services ("analytics.CustomEvent ad_video" before "ads.Show video"). The advert and
// social recorders answer their queries from state the test sets.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/services/services.h"

/// One line per call, in call order, shared by the recorders of one test.
using ServiceJournal = std::vector<std::string>;

struct RecordedEvent {
  std::string name;
  std::optional<EventParams> params;  // absent: sent without parameters
  std::optional<double> value;        // app events only
  bool operator==(const RecordedEvent&) const = default;
};

class RecordingAnalytics : public AnalyticsService {
 public:
  explicit RecordingAnalytics(std::shared_ptr<ServiceJournal> journal)
      : mJournal(std::move(journal)) {}
  void CustomEvent(const std::string& name) override {
    events.push_back({name, std::nullopt, std::nullopt});
    mJournal->push_back("analytics.CustomEvent " + name);
  }
  void CustomEvent(const std::string& name, const EventParams& params) override {
    events.push_back({name, params, std::nullopt});
    mJournal->push_back("analytics.CustomEvent " + name + " " + params.ToJson());
  }
  std::vector<RecordedEvent> events;

 private:
  std::shared_ptr<ServiceJournal> mJournal;
};

class RecordingSocialSdk : public SocialSdk {
 public:
  explicit RecordingSocialSdk(std::shared_ptr<ServiceJournal> journal)
      : mJournal(std::move(journal)) {}
  void Initialize() override {
    initialized = true;
    mJournal->push_back("social.Initialize");
  }
  bool IsInitialized() const override { return initialized; }
  void Activate() override {
    ++activations;
    mJournal->push_back("social.Activate");
  }
  void LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                   const EventParams* params) override {
    std::optional<EventParams> copy;
    if (params) copy = *params;
    appEvents.push_back({name, copy, valueToSum});
    mJournal->push_back("social.LogAppEvent " + name + (params ? " " + params->ToJson() : ""));
  }
  bool initialized = false;
  int activations = 0;
  std::vector<RecordedEvent> appEvents;

 private:
  std::shared_ptr<ServiceJournal> mJournal;
};

class RecordingAdService : public AdService {
 public:
  explicit RecordingAdService(std::shared_ptr<ServiceJournal> journal)
      : mJournal(std::move(journal)) {}
  void Initialize(const std::string& id, bool test) override {
    ++initializeCalls;
    gameId = id;
    testMode = test;
    mJournal->push_back("ads.Initialize " + id + (test ? " test" : ""));
  }
  bool IsInitialized() const override { return initialized; }
  bool IsReady(const std::string& placement) const override {
    return initialized && readyPlacement == placement;
  }
  void Show(const std::string& placement) override {
    shown.push_back(placement);
    mJournal->push_back("ads.Show " + placement);
  }
  bool IsShowing() const override { return showing; }

  // State the test sets; the recorder never changes it by itself.
  bool initialized = false;
  std::string readyPlacement;
  bool showing = false;
  // What the recorder received.
  int initializeCalls = 0;
  std::string gameId;
  bool testMode = false;
  std::vector<std::string> shown;

 private:
  std::shared_ptr<ServiceJournal> mJournal;
};

class RecordingHost : public HostSystem {
 public:
  explicit RecordingHost(std::shared_ptr<ServiceJournal> journal) : mJournal(std::move(journal)) {}
  void MoveTaskToBack() override {
    ++movedToBack;
    mJournal->push_back("host.MoveTaskToBack");
  }
  void OpenUrl(const std::string& url) override {
    urls.push_back(url);
    mJournal->push_back("host.OpenUrl " + url);
  }
  std::chrono::system_clock::time_point UtcNow() const override { return now; }

  std::chrono::system_clock::time_point now{};  // the clock the test sets
  int movedToBack = 0;
  std::vector<std::string> urls;

 private:
  std::shared_ptr<ServiceJournal> mJournal;
};

class RecordingSfxPlayer : public SfxPlayer {
 public:
  explicit RecordingSfxPlayer(std::shared_ptr<ServiceJournal> journal)
      : mJournal(std::move(journal)) {}
  void Play(const std::string& id) override {
    played.push_back(id);
    mJournal->push_back("sfx.Play " + id);
  }
  std::vector<std::string> played;

 private:
  std::shared_ptr<ServiceJournal> mJournal;
};

/// Installs a recorder for every service of `engine`; the pointers stay valid while the
/// engine keeps them.
struct ServiceRecorders {
  explicit ServiceRecorders(Engine& engine) {
    auto a = std::make_unique<RecordingAdService>(journal);
    auto n = std::make_unique<RecordingAnalytics>(journal);
    auto s = std::make_unique<RecordingSocialSdk>(journal);
    auto h = std::make_unique<RecordingHost>(journal);
    auto f = std::make_unique<RecordingSfxPlayer>(journal);
    ads = a.get();
    analytics = n.get();
    social = s.get();
    host = h.get();
    sfx = f.get();
    Services& services = engine.services();
    services.SetAds(std::move(a));
    services.SetAnalytics(std::move(n));
    services.SetSocial(std::move(s));
    services.SetHost(std::move(h));
    services.SetSfx(std::move(f));
  }

  std::shared_ptr<ServiceJournal> journal = std::make_shared<ServiceJournal>();
  RecordingAdService* ads;
  RecordingAnalytics* analytics;
  RecordingSocialSdk* social;
  RecordingHost* host;
  RecordingSfxPlayer* sfx;
};
