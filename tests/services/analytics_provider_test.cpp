/*
 * Checks how AnalyticsProvider::LogEvent spreads one event over two receivers: the analytics
 * service gets every event logged here, the social service only once it is initialised. Recorders
 * keep the events per receiver and also in one shared journal, which shows the order between them.
 * The last test calls it with no engine alive.
 */
#include "services/analytics_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/service_recorders.h"
#include "support/temp_dir.h"

using ::testing::ElementsAre;

namespace {

class Analytics : public ::testing::Test {
 protected:
  // Declared before the engine, whose configuration takes its path, and so removed after it.
  TempDir dir;
  Engine engine{EngineConfig{dir.path(), {}, {}}};
  ServiceRecorders services{engine};
};

}  // namespace

TEST_F(Analytics, WithoutTheSocialSdkOnlyAnalyticsReceives) {
  AnalyticsProvider::LogEvent("screen_visit", {{"screen_name", "main"}});
  AnalyticsProvider::LogEvent("ad_video");
  EXPECT_THAT(*services.journal,
              ElementsAre(R"(analytics.CustomEvent screen_visit {"screen_name":"main"})",
                          "analytics.CustomEvent ad_video"));
  EXPECT_TRUE(services.social->appEvents.empty());
}

TEST_F(Analytics, BothReceiversGetTheSameNameAndParameters) {
  services.social->initialized = true;
  // The mix is deliberate: the number must arrive unquoted and the texts quoted, as the journal
  // lines below show.
  const EventParams data{{"level_index", 0},
                         {"level_name", "Level 1"},
                         {"level_hash", "h"},
                         {"jumps", "0:1;"},
                         {"position", "12,-3"}};
  AnalyticsProvider::LogEvent("level_fail", data);
  AnalyticsProvider::LogEvent("ad_video");

  const RecordedEvent withData{"level_fail", data, std::nullopt};
  // An event logged without parameters is recorded as having none, not as an empty set, so its
  // journal line ends after the name.
  const RecordedEvent plain{"ad_video", std::nullopt, std::nullopt};
  EXPECT_THAT(services.analytics->events, ElementsAre(withData, plain));
  EXPECT_THAT(services.social->appEvents, ElementsAre(withData, plain));
  // Analytics first, then the app event, and the entries in the order they were added.
  EXPECT_THAT(
      *services.journal,
      ElementsAre(
          R"(analytics.CustomEvent level_fail {"level_index":0,"level_name":"Level 1","level_hash":"h","jumps":"0:1;","position":"12,-3"})",
          R"(social.LogAppEvent level_fail {"level_index":0,"level_name":"Level 1","level_hash":"h","jumps":"0:1;","position":"12,-3"})",
          "analytics.CustomEvent ad_video", "social.LogAppEvent ad_video"));
}

// No fixture here, so no engine exists to supply services; the test passes if both calls simply
// return.
TEST(AnalyticsWithoutEngine, DoesNothing) {
  AnalyticsProvider::LogEvent("screen_visit");
  AnalyticsProvider::LogEvent("screen_visit", {{"screen_name", "main"}});
  SUCCEED();
}
