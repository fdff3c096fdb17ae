/*
 * Checks the local analytics, social and advert services, first on their own and then inside an
 * Engine, along with the rule for which web addresses a host opens. Analytics and social calls
 * meet in one shared EventLog, which writes a JSON line per call, while sinks hear of analytics
 * events alone. The advert service takes its time from a function, so tests move a local variable
 * instead of waiting. In the engine tests, key presses pass through the input router, where
 * AdvertInput can take them before game components update.
 */
#include "platform/services/services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/services/advert_input.h"
#include "support/temp_dir.h"

using ::testing::ElementsAre;

namespace {

// A file that cannot be opened gives an empty list, so a missing log shows up as a failed
// comparison of lines.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(EventParameters, KeepInsertionOrderAndReplaceInPlace) {
  EventParams p{{"level_index", 0}, {"level_name", "Level 1"}};
  // The existing key takes its new value in its old first place, while the new key goes to the
  // end: level_index, level_name, jumps.
  p.Set("jumps", "a;b").Set("level_index", 3);
  EXPECT_EQ(p.ToJson(), R"({"level_index":3,"level_name":"Level 1","jumps":"a;b"})");
  // Stops the test here on null, since the next line dereferences the result.
  ASSERT_NE(p.Find("level_index"), nullptr);
  EXPECT_EQ(std::get<int>(*p.Find("level_index")), 3);
  EXPECT_EQ(p.Find("position"), nullptr);
  EXPECT_EQ(EventParams{}.ToJson(), "{}");
  // Keys that sort the other way round still come out as added.
  EXPECT_EQ((EventParams{{"z", 1}, {"a", "x\"y"}}).ToJson(), R"({"z":1,"a":"x\"y"})");
}

TEST(LocalEventLog, AnalyticsAndAppEventsGoToTheFileAndSinks) {
  TempDir dir;
  Log log;
  // Both services hold the same log, so their lines land in one file in the order of the calls.
  auto file = std::make_shared<EventLog>(dir / "events.jsonl", log);
  LocalAnalytics analytics(file);
  std::vector<std::string> sunk;
  analytics.AddSink([&sunk](const std::string& line) { sunk.push_back(line); });
  LocalSocialSdk social(file);

  const EventParams params{{"screen_name", "main"}, {"level_index", 2}};
  social.LogAppEvent("ignored", std::nullopt, &params);  // not initialised yet: dropped
  social.Initialize();
  social.Activate();
  analytics.CustomEvent("ad_video");
  analytics.CustomEvent("screen_visit", params);
  social.LogAppEvent("screen_visit", std::nullopt, &params);
  // A null parameter pointer leaves out "data" altogether, unlike the analytics event without
  // parameters, which writes an empty object. In the same way "value" appears only when a number
  // is given.
  social.LogAppEvent("ad_video", 1.5, nullptr);

  EXPECT_THAT(
      sunk,
      ElementsAre(R"({"event":"ad_video","data":{}})",
                  R"({"event":"screen_visit","data":{"screen_name":"main","level_index":2}})"));
  // The file is read while the log is still alive, so each line has to reach the disk without
  // waiting for the log to be destroyed. Initialize adds no line of its own.
  EXPECT_THAT(
      ReadLines(dir / "events.jsonl"),
      ElementsAre(
          R"({"service":"social","call":"Activate"})",
          R"({"service":"analytics","event":"ad_video","data":{}})",
          R"({"service":"analytics","event":"screen_visit","data":{"screen_name":"main","level_index":2}})",
          R"({"service":"social","call":"LogAppEvent","event":"screen_visit","data":{"screen_name":"main","level_index":2}})",
          R"({"service":"social","call":"LogAppEvent","event":"ad_video","value":1.5})"));
  EXPECT_TRUE(log.Errors().empty());
}

TEST(LocalEventLog, UnwritableFileIsReportedOnceAndEventsStillReachSinks) {
  TempDir dir;
  // A regular file in the place of the parent folder makes opening the log fail whatever the
  // user's permissions are.
  dir.Write("blocker", "a file where a folder should be");
  Log log;
  LocalAnalytics analytics(std::make_shared<EventLog>(dir / "blocker" / "events.jsonl", log));
  int sunk = 0;
  analytics.AddSink([&sunk](const std::string&) { ++sunk; });
  analytics.CustomEvent("a");
  analytics.CustomEvent("b");
  EXPECT_EQ(sunk, 2);
  // Two events were sent but one error is expected, so a broken log does not flood the error list.
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr("EVENTS:"));
}

TEST(HouseAdvert, ReadyAMomentAfterStartAndShowingUntilClosed) {
  double now = 10.0;
  // The clock is captured by reference: assigning to now is all it takes to move the advert's
  // time.
  HouseAdService ads([&now] { return now; });
  EXPECT_FALSE(ads.IsReady("video"));
  ads.Initialize("1234567", true);
  EXPECT_TRUE(ads.IsInitialized());
  EXPECT_TRUE(ads.testMode());
  EXPECT_EQ(ads.gameId(), "1234567");

  struct Step {
    double time;
    bool show;   // ask to show before checking
    bool close;  // close before checking
    bool ready;
    bool showing;
  };
  // Loading takes 2 seconds from Initialize at 10.0, hence ready at 12.0. The early Show at 11.9
  // is dropped, not queued, as nothing is showing at 12.0. Closing at 30.0 starts a new load,
  // ready at 32.0. Rows share one service, so their order matters.
  const Step steps[] = {
      {11.9, true, false, false, false},  // still loading: Show does nothing
      {12.0, false, false, true, false},  // kLoadSeconds after Initialize
      {12.5, true, false, false, true},   // on screen; no second advert meanwhile
      {30.0, false, false, false, true},  // stays until the player closes it
      {30.0, false, true, false, false},  // closed: the next one loads
      {32.0, false, false, true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("t = " + std::to_string(s.time));
    now = s.time;
    if (s.show) ads.Show("video");
    if (s.close) ads.Close();
    EXPECT_EQ(ads.IsReady("video"), s.ready);
    EXPECT_EQ(ads.IsShowing(), s.showing);
  }
}

TEST(EngineServices, LocalDefaultsLogToTheDataFolder) {
  TempDir dir;
  Engine engine{EngineConfig{dir.path(), dir / "data", {}}};
  Services& s = engine.services();
  EXPECT_FALSE(s.social().IsInitialized());
  EXPECT_FALSE(s.ads().IsInitialized());
  s.analytics().CustomEvent("screen_visit", {{"screen_name", "main"}});
  EXPECT_THAT(
      ReadLines(dir / "data" / "events.jsonl"),
      ElementsAre(
          R"({"service":"analytics","event":"screen_visit","data":{"screen_name":"main"}})"));

  // The house advert runs on the engine's real time.
  s.ads().Initialize("1234567", false);
  // 119 frames of 1/60 s make about 1.98 s, just short of the 2 s load; the 1/30 s frame below
  // brings it to about 2.02 s. Neither check sits on the exact limit, where float rounding could
  // decide it.
  for (int i = 0; i < 119; ++i) engine.Frame(1.0f / 60.0f);
  EXPECT_FALSE(s.ads().IsReady("video"));
  engine.Frame(1.0f / 30.0f);
  EXPECT_TRUE(s.ads().IsReady("video"));
}

TEST(EngineServices, NoDataFolderKeepsNoEventFile) {
  TempDir dir;
  // With an empty data folder, an event is neither written beside the assets nor reported as an
  // error.
  Engine engine{EngineConfig{dir.path(), {}, {}}};
  engine.services().analytics().CustomEvent("a");
  EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl"));
  EXPECT_TRUE(engine.log().Errors().empty());
}

TEST(HostAddresses, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
  struct Case {
    const char* url;
    bool web;
  };
  // The scheme matches in either letter case but must be the very first thing in the text, the
  // host must not be empty, and a space or line break anywhere refuses the address.
  const Case cases[] = {
      {"https://innerline.example/privacy", true},
      {"http://innerline.example", true},
      {"HTTPS://Innerline.Example/p?q=1#top", true},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@innerline.example", false},
      {"ftp://innerline.example", false},
      {" https://innerline.example", false},
      {"https://innerline.example/a b", false},
      {"https://innerline.example/\n--help", false},
      {"httpsx://innerline.example", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}

TEST(HostAddresses, HeadlessHostRefusesOtherAddressesWithALoggedError) {
  Log log;
  log.SetEcho(false, false);
  HeadlessHost host(log);
  host.OpenUrl("file:///etc/passwd");
  host.OpenUrl("https://innerline.example/privacy");
  EXPECT_THAT(host.openedUrls(), ElementsAre("https://innerline.example/privacy"));
  // The accepted address must add no error, and the size is asserted before the first entry is
  // read.
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0],
            "HOST: refused to open \"file:///etc/passwd\": only http:// and https:// addresses "
            "are opened");
}

namespace {
/// What the game's Input says of Escape in the last step.
class EscapeProbe : public Component {
 public:
  bool sawEscape = false;

 protected:
  // Assigned afresh on each update, so a press seen in one frame does not linger into the next.
  void Update() override { sawEscape = Input::GetKeyDown(KeyCode::Escape); }
};
}  // namespace

TEST(HouseAdvert, TheBackKeyClosesItAndIsTakenBeforeTheGameSeesIt) {
  TempDir data;
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, data.path(), {}});
  double now = 0.0;
  auto ads = std::make_unique<HouseAdService>([&now] { return now; });
  // Ownership moves to the engine's services below; this reference keeps the concrete type within
  // reach and is valid while they hold the advert.
  HouseAdService& house = *ads;
  engine.services().SetAds(std::move(ads));
  house.Initialize("test", true);
  now += HouseAdService::kLoadSeconds;
  house.Show("video");
  AdvertInput advert(engine.services());
  engine.inputRouter().Add(advert, AdvertInput::kOrder);

  EscapeProbe* game = engine.CreateObject("Game")->AddComponent<EscapeProbe>();
  engine.Frame(1.0f / 60.0f);  // its Start
  // The advert is shown once, before the loop, so the second pass runs with none on screen and the
  // same key must reach the game.
  for (bool showing : {true, false}) {
    engine.input().KeyDown(KeyCode::Escape);
    engine.Frame(1.0f / 60.0f);
    const bool gameSawEscape = game->sawEscape;
    // The first press closes the advert and is taken; with no advert the game gets the key.
    EXPECT_EQ(gameSawEscape, !showing);
    EXPECT_FALSE(house.IsShowing());
    // Released so that the second pass begins with a new press rather than a key still held.
    engine.input().KeyUp(KeyCode::Escape);
  }
  // The advert input is declared after the engine and so destroyed before it; removing it first
  // keeps the router from holding a dead object.
  engine.inputRouter().Remove(advert);
}

TEST(HouseAdvert, TheKeysAndButtonsThatPressAButtonCloseItToo) {
  TempDir data;
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, data.path(), {}});
  double now = 0.0;
  auto ads = std::make_unique<HouseAdService>([&now] { return now; });
  HouseAdService& house = *ads;
  engine.services().SetAds(std::move(ads));
  house.Initialize("test", true);
  AdvertInput advert(engine.services());
  engine.inputRouter().Add(advert, AdvertInput::kOrder);
  for (KeyCode key : {KeyCode::Space, KeyCode::Return, KeyCode::JoystickButton0}) {
    now += HouseAdService::kLoadSeconds;  // the next advert is ready a moment after one closed
    house.Show("video");
    // Without an advert on screen, the check that the key closed it would pass for nothing.
    ASSERT_TRUE(house.IsShowing());
    engine.input().BeginFrame();
    engine.input().KeyDown(key);
    engine.Frame(1.0f / 60.0f);
    EXPECT_FALSE(house.IsShowing()) << "key " << static_cast<int>(key);
    EXPECT_FALSE(Input::GetKeyDown(key)) << "key " << static_cast<int>(key);
    engine.input().BeginFrame();
    // The release gets a frame of its own, so each key starts from a state with no button held.
    engine.input().KeyUp(key);
    engine.Frame(1.0f / 60.0f);
  }
  engine.inputRouter().Remove(advert);
}
