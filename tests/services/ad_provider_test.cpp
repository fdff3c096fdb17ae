/*
 * Drives AdProvider components inside a running engine and checks what reaches the ad and
 * analytics services behind them. In most tests recorders stand in for those services: a test sets
 * the ad recorder's state, calls the provider's static functions and reads back the calls and the
 * journal. The last test installs no recorders and runs the engine's own house adverts instead,
 * from loading to closing. Frames are stepped by hand, because a provider initialises the service
 * only once a frame runs.
 */
#include "services/ad_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/game_assets.h"
#include "support/service_recorders.h"

using ::testing::ElementsAre;

namespace {

// The members depend on their order: the engine is started from `game` and the recorders are
// attached to `*engine`, so each must be declared after the one it uses.
class Adverts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(engine->scenes().LoadSceneImmediate(1, LoadSceneMode::Single), nullptr);
  }
  AdProvider* CreateProvider(const std::string& name = "Ads") {
    return engine->CreateObject(name)->AddComponent<AdProvider>();
  }
  GameAssets game;
  std::unique_ptr<Engine> engine = game.StartEngine();
  ServiceRecorders services{*engine};
};

}  // namespace

TEST_F(Adverts, StartInitialisesOnceWithTheGooglePlayIdInTestModeForDevelopmentBuilds) {
  CreateProvider();
  EXPECT_EQ(services.ads->initializeCalls, 0);  // not before its first frame
  // The second frame shows that initialising is not repeated on later frames.
  engine->Frame(1.0f / 60.0f);
  engine->Frame(1.0f / 60.0f);
  EXPECT_EQ(services.ads->initializeCalls, 1);
  EXPECT_EQ(services.ads->gameId, AdProvider::ksGooglePlayAdId);
  EXPECT_EQ(std::string(AdProvider::ksGooglePlayAdId).size(), 7u);
  EXPECT_TRUE(services.ads->testMode);
}

TEST(AdvertsRelease, ReleaseBuildAsksForRealAdverts) {
  // The fixture's game keeps the default settings, which are a development build, so this test
  // writes its own settings and builds its own engine.
  GameAssets game(5, R"("m_DevelopmentBuild": false)");
  auto engine = game.StartEngine();
  ServiceRecorders services{*engine};
  ASSERT_NE(engine->scenes().LoadSceneImmediate(1, LoadSceneMode::Single), nullptr);
  engine->CreateObject("Ads")->AddComponent<AdProvider>();
  engine->Frame(1.0f / 60.0f);
  EXPECT_EQ(services.ads->initializeCalls, 1);
  EXPECT_FALSE(services.ads->testMode);
}

TEST_F(Adverts, ShowsOnlyAReadyVideoAndSendsTheEventFirst) {
  struct Case {
    bool initialized;
    std::string ready;
    bool available;
  };
  // Each row misses a condition: the service must be initialised and the ready placement must be
  // exactly "video". The second row has the right placement without initialisation, the last an
  // initialised service with another placement.
  const Case cases[] = {
      {false, "", false}, {false, "video", false}, {true, "", false}, {true, "other", false}};
  for (const Case& c : cases) {
    services.ads->initialized = c.initialized;
    services.ads->readyPlacement = c.ready;
    EXPECT_EQ(AdProvider::IsVideoAdAvailable(), c.available);
    AdProvider::ShowVideoAd();
  }
  EXPECT_TRUE(services.journal->empty());  // no advert, no event

  services.ads->initialized = true;
  services.ads->readyPlacement = "video";
  EXPECT_TRUE(AdProvider::IsVideoAdAvailable());
  AdProvider::ShowVideoAd();
  // Both recorders write to one journal, so this checks the order across the two services, which
  // their separate lists could not show.
  EXPECT_THAT(*services.journal, ElementsAre("analytics.CustomEvent ad_video", "ads.Show video"));
  EXPECT_THAT(services.analytics->events,
              ElementsAre(RecordedEvent{"ad_video", std::nullopt, std::nullopt}));
}

TEST_F(Adverts, ShowingNeedsAnInitialisedService) {
  // The recorder claims an advert is showing before it is initialised, and the provider must not
  // pass that on.
  services.ads->showing = true;
  EXPECT_FALSE(AdProvider::IsShowingAd());
  services.ads->initialized = true;
  EXPECT_TRUE(AdProvider::IsShowingAd());
}

TEST_F(Adverts, SecondProviderRemovesItselfAndTheFirstSurvivesSceneLoads) {
  AdProvider* first = CreateProvider();
  EXPECT_EQ(AdProvider::Instance(), first);
  ASSERT_NE(engine->scenes().LoadSceneImmediate(2, LoadSceneMode::Single), nullptr);
  AdProvider* second = CreateProvider("Ads again");
  // Checked before any frame runs: the duplicate is already marked destroyed when AddComponent
  // returns, so the frame below is the first in which either provider could initialise the
  // service.
  EXPECT_TRUE(second->gameObject()->destroyed());
  engine->Frame(1.0f / 60.0f);
  EXPECT_EQ(AdProvider::Instance(), first);
  EXPECT_EQ(first->gameObject()->scene(), engine->scenes().persistentScene());
  EXPECT_EQ(services.ads->initializeCalls, 1);  // the removed one never starts
  // Ending the engine must clear the static instance, or it would dangle into the next test.
  engine.reset();
  EXPECT_EQ(AdProvider::Instance(), nullptr);
}

// The shipped house advert through the provider: nothing before it has loaded, then one
// "ad_video" and the advert on screen until it is closed.
TEST(HouseAdvertThroughProvider, ReadyAfterLoadingShowsUntilClosed) {
  GameAssets game;
  auto engine = game.StartEngine();
  ASSERT_NE(engine->scenes().LoadSceneImmediate(1, LoadSceneMode::Single), nullptr);
  std::vector<std::string> events;
  auto analytics = std::make_unique<LocalAnalytics>(nullptr);
  // The sink receives each event as one line of JSON, which is what the expectation further down
  // compares.
  analytics->AddSink([&events](const std::string& line) { events.push_back(line); });
  engine->services().SetAnalytics(std::move(analytics));
  engine->CreateObject("Ads")->AddComponent<AdProvider>();

  engine->Frame(1.0f / 60.0f);  // Start: initialise
  AdProvider::ShowVideoAd();
  EXPECT_FALSE(AdProvider::IsShowingAd());
  EXPECT_TRUE(events.empty());

  // 130 frames are about 2.2 seconds of game time, enough for the advert to finish loading.
  for (int i = 0; i < 130; ++i) engine->Frame(1.0f / 60.0f);
  ASSERT_TRUE(AdProvider::IsVideoAdAvailable());
  AdProvider::ShowVideoAd();
  EXPECT_TRUE(AdProvider::IsShowingAd());
  EXPECT_THAT(events, ElementsAre(R"({"event":"ad_video","data":{}})"));
  // Ten seconds of frames pass and the advert is still up: it does not end by itself in that time.
  for (int i = 0; i < 600; ++i) engine->Frame(1.0f / 60.0f);
  EXPECT_TRUE(AdProvider::IsShowingAd());

  // The cast is to a reference, so it throws if the engine's default ad service is not the house
  // one. Once closed, the advert is used up and no other is ready at once.
  dynamic_cast<HouseAdService&>(engine->services().ads()).Close();
  EXPECT_FALSE(AdProvider::IsShowingAd());
  EXPECT_FALSE(AdProvider::IsVideoAdAvailable());
}
