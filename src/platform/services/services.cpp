/*
 * Runs the engine's services locally: analytics and social calls become JSON lines, adverts are
 * simulated by a timer, and host requests are logged instead of carried out. Services::Local wires
 * the set together and gives analytics and social one shared EventLog, so their lines land in one
 * file in call order. EventParams carries the values, in the order they were set, from the caller
 * to the JSON text.
 */
#include "platform/services/services.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace {

nlohmann::ordered_json ToJsonObject(const EventParams& params) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  // A named reference, not a structured binding: clang before 16 cannot capture bindings.
  for (const auto& entry : params.entries()) {
    const auto& key = entry.first;
    std::visit([&j, &key](const auto& v) { j[key] = v; }, entry.second);
  }
  return j;
}

// The negative indent puts everything on one line, and JSON escapes newlines inside strings, so
// one event is one line of the log.
std::string Dump(const nlohmann::ordered_json& j) {
  // Event names and values come from game data; never let a bad byte throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

// ---- EventParams ---------------------------------------------------------------------------

EventParams::EventParams(std::initializer_list<Entry> entries) {
  // Going through Set merges repeated keys: a=1, b=2, a=3 becomes a=3, b=2.
  for (const Entry& e : entries) Set(e.first, e.second);
}

EventParams& EventParams::Set(std::string key, Value value) {
  for (Entry& e : mEntries) {
    if (e.first == key) {
      e.second = std::move(value);
      return *this;
    }
  }
  mEntries.emplace_back(std::move(key), std::move(value));
  return *this;
}

const EventParams::Value* EventParams::Find(std::string_view key) const {
  for (const Entry& e : mEntries)
    if (e.first == key) return &e.second;
  return nullptr;
}

std::string EventParams::ToJson() const {
  return Dump(ToJsonObject(*this));
}

// ---- EventLog ------------------------------------------------------------------------------

void EventLog::Append(const std::string& jsonLine) {
  // One failed open stops all later writes, so the error is logged once rather than per event.
  if (mFile.empty() || mFailed) return;
  if (!mOut.is_open()) {
    std::error_code ec;
    std::filesystem::create_directories(mFile.parent_path(), ec);
    mOut.open(mFile, std::ios::app | std::ios::binary);
    if (!mOut) {
      mFailed = true;
      mLog.Error("EVENTS: " + mFile.string() +
                 ": cannot be opened for writing; events are dropped");
      return;
    }
  }
  mOut << jsonLine << '\n';
  mOut.flush();
}

// ---- Local analytics and social SDK ----------------------------------------------------------

void LocalAnalytics::CustomEvent(const std::string& name, const EventParams& params) {
  nlohmann::ordered_json line;
  line["event"] = name;
  line["data"] = ToJsonObject(params);
  if (!mSinks.empty()) {
    const std::string text = Dump(line);
    for (const EventSink& sink : mSinks) sink(text);
  }
  if (mLog) {
    nlohmann::ordered_json logged;
    logged["service"] = "analytics";
    // The service key goes in first because ordered_json keeps insertion order; sinks get the line
    // without it.
    logged.update(line);
    mLog->Append(Dump(logged));
  }
}

void LocalSocialSdk::Activate() {
  if (!mInitialized || !mLog) return;
  mLog->Append(R"({"service":"social","call":"Activate"})");
}

void LocalSocialSdk::LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                                 const EventParams* params) {
  if (!mInitialized || !mLog) return;
  nlohmann::ordered_json line;
  line["service"] = "social";
  line["call"] = "LogAppEvent";
  line["event"] = name;
  // A missing value leaves the key out, which keeps it distinct from a value of 0.
  if (valueToSum) line["value"] = *valueToSum;
  if (params) line["data"] = ToJsonObject(*params);
  mLog->Append(Dump(line));
}

// ---- House advert ---------------------------------------------------------------------------

void HouseAdService::Initialize(const std::string& gameId, bool testMode) {
  // A repeated call must not restart the loading wait or replace the game id.
  if (mInitialized) return;
  mInitialized = true;
  mGameId = gameId;
  mTestMode = testMode;
  mReadyAt = mRealTime() + kLoadSeconds;
}

bool HouseAdService::IsReady(const std::string& /*placement*/) const {
  return mInitialized && !mShowing && mRealTime() >= mReadyAt;
}

void HouseAdService::Show(const std::string& placement) {
  if (!IsReady(placement)) return;
  mShowing = true;
}

bool HouseAdService::TakePress() {
  if (!mShowing) return false;
  Close();
  return true;
}

void HouseAdService::Close() {
  if (!mShowing) return;
  mShowing = false;
  // The next advert loads from the moment of closing: with a close at time t, IsReady stays false
  // until t + kLoadSeconds.
  mReadyAt = mRealTime() + kLoadSeconds;
}

// ---- Host ------------------------------------------------------------------------------------

void HeadlessHost::MoveTaskToBack() {
  ++mMovedToBack;
  mLog.Info("HOST: Would move to background now (no window in this run)");
}

bool IsWebAddress(std::string_view url) {
  auto startsWith = [url](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    // Only the address is lowered, so the prefixes passed in must be lower case. The cast is
    // needed because tolower is undefined for negative char values.
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  size_t hostStart = 0;
  if (startsWith("https://"))
    hostStart = 8;
  else if (startsWith("http://"))
    hostStart = 7;
  else
    return false;
  // The size test comes first, since an address that ends after the scheme has no character at
  // hostStart to read.
  if (url.size() == hostStart || url[hostStart] == '/') return false;  // no host
  // Without the cast, a signed char would make bytes from 0x80 up negative and so refused.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

std::string RefusedAddressMessage(const std::string& url) {
  std::string shown;
  // Control characters become question marks and the text stops at 200 bytes, which keeps the
  // message short and on one line.
  for (char c : url.substr(0, 200))
    shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  return "HOST: refused to open \"" + shown + "\": only http:// and https:// addresses are opened";
}

void HeadlessHost::OpenUrl(const std::string& url) {
  if (!IsWebAddress(url)) {
    mLog.Error(RefusedAddressMessage(url));
    return;
  }
  mUrls.push_back(url);
  mLog.Info("HOST: open " + url + " (no browser in this run)");
}

// ---- The engine's set ------------------------------------------------------------------------

std::unique_ptr<Services> Services::Local(const std::filesystem::path& dataDir, Log& log,
                                          std::function<double()> realTime) {
  auto s = std::make_unique<Services>();
  // An empty data folder gives an empty path, which makes Append drop each line without creating a
  // file.
  s->mEventLog = std::make_shared<EventLog>(
      dataDir.empty() ? std::filesystem::path() : dataDir / ksEventLogFile, log);
  s->mAds = std::make_unique<HouseAdService>(std::move(realTime));
  s->mAnalytics = std::make_unique<LocalAnalytics>(s->mEventLog);
  s->mSocial = std::make_unique<LocalSocialSdk>(s->mEventLog);
  s->mHost = std::make_unique<HeadlessHost>(log);
  s->mSfx = std::make_unique<SilentSfxPlayer>();
  return s;
}
