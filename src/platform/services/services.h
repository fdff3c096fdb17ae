// The outside services the game reaches through the engine: video adverts, analytics, the
// social SDK, the host system (background, browser, UTC clock) and the sound-effect player.
// The game sees only these interfaces; the engine owns one implementation of each (Services),
// which the app or a test replaces. The shipped implementations are local:
//  - analytics and the social SDK's app events are appended as JSON lines to an event log
//    (events.jsonl in the data folder) and handed to any extra sinks (the command line's
//    --events, the browser console);
//  - the advert service shows a house test advert, ready a moment after initialisation, that
//    stays on screen until the player closes it;
//  - the sound-effect player here is silent; the engine installs its sound bank
//    (platform/audio/sound_bank.h) in its place.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class Log;

/// Parameters of an analytics or app event: string keys to integers or strings, kept in the
/// order they were added (the event log lists them in that order).
class EventParams {
 public:
  using Value = std::variant<int, std::string>;
  using Entry = std::pair<std::string, Value>;

  EventParams() = default;
  EventParams(std::initializer_list<Entry> entries);

  /// Adds an entry at the end, or replaces the value of an existing key in its place.
  EventParams& Set(std::string key, Value value);
  /// The value under `key`, or nullptr.
  const Value* Find(std::string_view key) const;
  const std::vector<Entry>& entries() const { return mEntries; }
  bool empty() const { return mEntries.empty(); }
  size_t size() const { return mEntries.size(); }
  bool operator==(const EventParams&) const = default;

  /// A JSON object text with the entries in insertion order: {"level_index":0,"jumps":"..."}.
  std::string ToJson() const;

 private:
  std::vector<Entry> mEntries;
};

/// Receives one JSON text line (without the newline) per event.
using EventSink = std::function<void(const std::string& jsonLine)>;

/// An append-only JSON-lines file. Each line is flushed at once, so a crash loses nothing
/// written before it. An empty path keeps nothing; a file that cannot be opened is reported
/// once ("EVENTS:") and the lines are dropped.
class EventLog {
 public:
  EventLog(std::filesystem::path file, Log& log) : mFile(std::move(file)), mLog(log) {}
  void Append(const std::string& jsonLine);
  const std::filesystem::path& file() const { return mFile; }

 private:
  std::filesystem::path mFile;
  Log& mLog;
  std::ofstream mOut;
  bool mFailed = false;
};

// ---- Interfaces ----------------------------------------------------------------------------

/// A video-advert service with named placements.
class AdService {
 public:
  virtual ~AdService() = default;
  /// Starts the service for the store's game identifier; `testMode` asks for test adverts.
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool IsInitialized() const = 0;
  /// Whether an advert of the placement can be shown now.
  virtual bool IsReady(const std::string& placement) const = 0;
  /// Shows an advert of the placement if one is ready; otherwise nothing happens.
  virtual void Show(const std::string& placement) = 0;
  /// Whether an advert is on screen.
  virtual bool IsShowing() const = 0;
  /// The player pressed (a touch went down, or Space) while an advert shows. An advert the game
  /// draws itself closes and returns true, and the press is then kept from the game; an SDK's
  /// advert handles its own input and returns false.
  virtual bool TakePress() { return false; }
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void CustomEvent(const std::string& name) = 0;
  virtual void CustomEvent(const std::string& name, const EventParams& params) = 0;
};

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  /// Starts the SDK; app events are accepted once it is initialised.
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  /// Reports that the app was started or brought to the front.
  virtual void Activate() = 0;
  /// An app event with an optional value to sum and optional parameters (nullptr: none).
  virtual void LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                           const EventParams* params) = 0;
};

/// What the operating system offers the game.
class HostSystem {
 public:
  virtual ~HostSystem() = default;
  /// Moves the application to the background (the back key on the main menu).
  virtual void MoveTaskToBack() = 0;
  /// Opens a web address in the system's browser. Only http:// and https:// addresses
  /// (IsWebAddress) are opened; anything else is refused with a logged error ("HOST:"), since
  /// the address comes from a content file.
  virtual void OpenUrl(const std::string& url) = 0;
  /// The current UTC time.
  virtual std::chrono::system_clock::time_point UtcNow() const = 0;

  // Text and files for the level editor; a host without them says so by returning false.
  /// Puts `text` on the system's clipboard.
  virtual bool CopyText(const std::string& /*text*/) { return false; }
  /// The clipboard's text, when it has some.
  virtual std::optional<std::string> PasteText() { return std::nullopt; }
  /// Hands the player a file to keep (the page downloads it as `fileName`).
  virtual bool OfferFile(const std::string& /*fileName*/, const std::string& /*text*/) {
    return false;
  }
  /// Asks the player for a file to open (the page's file picker); its text comes later from
  /// TakePickedFile.
  virtual bool PickFile() { return false; }
  /// The text of a file the player picked since the last call, when there is one.
  virtual std::optional<std::string> TakePickedFile() { return std::nullopt; }
  /// A short vibration in the player's hand: the phone's (the browser's vibration interface)
  /// or the gamepad's rumble; nothing where there is neither.
  virtual void Vibrate(int /*milliseconds*/) {}
  /// Whether the system asks for reduced motion (the page's prefers-reduced-motion).
  virtual bool PrefersReducedMotion() const { return false; }
};

/// Whether `url` is an address a host may hand to a browser: "http://" or "https://" (either
/// case) followed by a host, with no spaces or control characters anywhere.
bool IsWebAddress(std::string_view url);

/// The log line of a refused address.
std::string RefusedAddressMessage(const std::string& url);

/// Plays short sounds by their id in the sound bank.
class SfxPlayer {
 public:
  virtual ~SfxPlayer() = default;
  virtual void Play(const std::string& id) = 0;
};

// ---- Shipped local implementations ----------------------------------------------------------

/// Analytics written to the event log and to every added sink. The log line is
/// {"service":"analytics","event":name,"data":{...}}; a sink receives {"event":name,"data":{...}}
/// (data {} for an event without parameters).
class LocalAnalytics : public AnalyticsService {
 public:
  explicit LocalAnalytics(std::shared_ptr<EventLog> log) : mLog(std::move(log)) {}
  void CustomEvent(const std::string& name) override { CustomEvent(name, EventParams{}); }
  void CustomEvent(const std::string& name, const EventParams& params) override;
  void AddSink(EventSink sink) { mSinks.push_back(std::move(sink)); }

 private:
  std::shared_ptr<EventLog> mLog;
  std::vector<EventSink> mSinks;
};

/// A social SDK that keeps its activations and app events in the event log:
/// {"service":"social","call":"Activate"} and
/// {"service":"social","call":"LogAppEvent","event":name,"value":x,"data":{...}} (value and
/// data only when given). Events before Initialize are dropped, as the real SDK does.
class LocalSocialSdk : public SocialSdk {
 public:
  explicit LocalSocialSdk(std::shared_ptr<EventLog> log) : mLog(std::move(log)) {}
  void Initialize() override { mInitialized = true; }
  bool IsInitialized() const override { return mInitialized; }
  void Activate() override;
  void LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                   const EventParams* params) override;

 private:
  std::shared_ptr<EventLog> mLog;
  bool mInitialized = false;
};

/// The house test advert. Initialize starts the service at once; the advert is ready
/// kLoadSeconds of real time later (on the clock given, the engine's real time in the game) and
/// again kLoadSeconds after each advert is closed. Show puts it on screen until Close: the
/// window closes it on a tap or Space (GameApp), and its full-screen picture is drawn by the
/// advert screen. Every placement shows the same advert.
class HouseAdService : public AdService {
 public:
  static constexpr double kLoadSeconds = 2.0;

  explicit HouseAdService(std::function<double()> realTime) : mRealTime(std::move(realTime)) {}
  void Initialize(const std::string& gameId, bool testMode) override;
  bool IsInitialized() const override { return mInitialized; }
  bool IsReady(const std::string& placement) const override;
  void Show(const std::string& placement) override;
  bool IsShowing() const override { return mShowing; }
  /// Closes the advert on any press while it shows.
  bool TakePress() override;
  /// The player closed the advert.
  void Close();

  const std::string& gameId() const { return mGameId; }
  bool testMode() const { return mTestMode; }

 private:
  std::function<double()> mRealTime;
  bool mInitialized = false;
  bool mTestMode = false;
  bool mShowing = false;
  double mReadyAt = 0.0;
  std::string mGameId;
};

/// A host without a window system to hand requests to (headless runs): each request is written
/// to the log ("HOST:") and remembered (an address that is not a web address is refused and
/// not remembered); the UTC clock is the system's.
class HeadlessHost : public HostSystem {
 public:
  explicit HeadlessHost(Log& log) : mLog(log) {}
  void MoveTaskToBack() override;
  void OpenUrl(const std::string& url) override;
  std::chrono::system_clock::time_point UtcNow() const override {
    return std::chrono::system_clock::now();
  }
  /// A clipboard of its own: what was copied pastes back.
  bool CopyText(const std::string& text) override {
    mClipboard = text;
    return true;
  }
  std::optional<std::string> PasteText() override {
    if (mClipboard.empty()) return std::nullopt;
    return mClipboard;
  }
  /// Remembers the vibration (there is nothing to vibrate).
  void Vibrate(int milliseconds) override { mVibrations.push_back(milliseconds); }
  bool PrefersReducedMotion() const override { return mReducedMotion; }
  int movedToBackCount() const { return mMovedToBack; }
  const std::vector<std::string>& openedUrls() const { return mUrls; }
  /// The vibrations asked for, in milliseconds, in order.
  const std::vector<int>& vibrations() const { return mVibrations; }
  /// What PrefersReducedMotion answers (tests set it, as a system setting would).
  void SetPrefersReducedMotion(bool on) { mReducedMotion = on; }

 private:
  Log& mLog;
  int mMovedToBack = 0;
  std::vector<std::string> mUrls;
  std::string mClipboard;
  std::vector<int> mVibrations;
  bool mReducedMotion = false;
};

/// Plays nothing: for tests that want no sound. The engine plays effects through its sound bank.
class SilentSfxPlayer : public SfxPlayer {
 public:
  void Play(const std::string& /*id*/) override {}
};

// ---- The engine's set --------------------------------------------------------------------

/// The engine's current implementation of each service. The engine starts with the local
/// ones (the event log in its data folder, the house advert on its real-time clock, a
/// headless host, silent sound effects until the engine sets its sound bank, the social SDK
/// not initialised); the app or a test
/// replaces any of them.
class Services {
 public:
  AdService& ads() { return *mAds; }
  AnalyticsService& analytics() { return *mAnalytics; }
  SocialSdk& social() { return *mSocial; }
  HostSystem& host() { return *mHost; }
  SfxPlayer& sfx() { return *mSfx; }
  /// The event log the local analytics and social SDK write to (shared by both).
  const std::shared_ptr<EventLog>& eventLog() const { return mEventLog; }

  void SetAds(std::unique_ptr<AdService> s) { mAds = std::move(s); }
  void SetAnalytics(std::unique_ptr<AnalyticsService> s) { mAnalytics = std::move(s); }
  void SetSocial(std::unique_ptr<SocialSdk> s) { mSocial = std::move(s); }
  void SetHost(std::unique_ptr<HostSystem> s) { mHost = std::move(s); }
  void SetSfx(std::unique_ptr<SfxPlayer> s) { mSfx = std::move(s); }

  /// The local set: the event log at `dataDir`/events.jsonl (none when `dataDir` is empty).
  static std::unique_ptr<Services> Local(const std::filesystem::path& dataDir, Log& log,
                                         std::function<double()> realTime);

  static constexpr const char* ksEventLogFile = "events.jsonl";

 private:
  std::shared_ptr<EventLog> mEventLog;
  std::unique_ptr<AdService> mAds;
  std::unique_ptr<AnalyticsService> mAnalytics;
  std::unique_ptr<SocialSdk> mSocial;
  std::unique_ptr<HostSystem> mHost;
  std::unique_ptr<SfxPlayer> mSfx;
};
