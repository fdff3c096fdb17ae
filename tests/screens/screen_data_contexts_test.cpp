/*
 * Checks the view-models behind the screens directly, with no scene loaded: properties are read
 * through getters and by binding name, and button presses are imitated by invoking commands by
 * name. Tests that depend on stored progress or settings first create a Build, which writes the
 * store and starts an engine, and only then construct the view-model, since its starting values
 * come from that running engine. The privacy toggles are tested without an engine. Commands are
 * observed through the callback slots a screen would fill, and outside effects through recording
 * services.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "screens/end_card.h"
#include "screens/game_over.h"
#include "screens/level_completed.h"
#include "screens/main_menu.h"
#include "screens/privacy_notice.h"
#include "screens/tutorial_notice.h"
#include "support/game_assets.h"
#include "support/service_recorders.h"

namespace {

// A build of [persistent, level 1, level 2, level 3, placeholder]: N = 4, with the stored
// progress given.
struct Build {
  // `settings` is a fragment of JSON members, such as `"m_DevelopmentBuild": false`, not a whole
  // object. The store is written before StartEngine so that the engine comes up with the progress
  // already in place.
  explicit Build(int progress, const std::string& settings = "") : game(5, settings) {
    std::ofstream(game.data / "store.json") << R"({"ints": {"LevelProgress": )" << progress << "}}";
    engine = game.StartEngine();
  }
  // Declared before the engine, so it is destroyed after it and the game's files outlast the
  // engine using them.
  GameAssets game;
  std::unique_ptr<Engine> engine;
};

std::string Label(const MainMenuDataContext& m) {
  return m.PlayBtnLabel();
}

}  // namespace

TEST(MainMenuDataContext, SelectionIsClampedToTheUnlockedLevelsAndThePlaceholderCannotBePlayed) {
  struct Case {
    int progress;  // stored "LevelProgress"
    int initial;   // selection after construction
    int set;       // value written to SelectedLevel
    int selected;
    bool clickable;
    const char* label;
  };
  // With progress p, levels 1 to min(p + 1, 4) can be selected. Progress 1 starts on level 2 and
  // allows 1 to 2; progress 3 unlocks 4, the placeholder, so a write of 9 lands on 4 and turns the
  // button off.
  const Case cases[] = {
      {0, 1, 3, 1, true, "PLAY"},  // fresh: only level 1
      {0, 1, 0, 1, true, "PLAY"},  // below 1
      {1, 2, 1, 1, true, "PLAY"},  // the next level is selected first
      {2, 3, 2, 2, true, "PLAY"},
      {3, 1, 4, 4, false, "MORE LEVELS\nCOMING SOON"},  // all played: level 1, placeholder open
      {3, 1, 9, 4, false, "MORE LEVELS\nCOMING SOON"},
      {3, 1, -5, 1, true, "PLAY"},
      {10, 1, 7, 4, false, "MORE LEVELS\nCOMING SOON"},  // progress beyond the build: V = N
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("progress " + std::to_string(c.progress) + ", set " + std::to_string(c.set));
    Build build(c.progress);
    MainMenuDataContext menu;
    EXPECT_EQ(menu.SelectedLevel(), c.initial);
    // Holds for every row: even when the placeholder is unlocked, the first selection is a
    // playable level.
    EXPECT_TRUE(menu.PlayBtnClickable());
    EXPECT_EQ(Label(menu), "PLAY");
    menu.SetSelectedLevel(c.set);
    EXPECT_EQ(menu.SelectedLevel(), c.selected);
    EXPECT_EQ(menu.PlayBtnClickable(), c.clickable);
    EXPECT_EQ(Label(menu), c.label);
  }
}

TEST(MainMenuDataContext, ListenersSeeTheButtonAlreadySetAndOnlyRealChanges) {
  Build build(3);
  MainMenuDataContext menu;
  std::vector<std::string> seen;
  // The callback reads the label and the clickable state while it is being notified, so each
  // recorded string shows whether the button was updated before the listeners were told.
  Subscription s = menu.AddListener("SelectedLevel", [&] {
    seen.push_back(std::to_string(menu.SelectedLevel()) + " " + Label(menu) + " " +
                   (menu.PlayBtnClickable() ? "on" : "off"));
  });
  menu.SetSelectedLevel(4);
  menu.SetSelectedLevel(4);
  menu.SetSelectedLevel(12);  // clamps to 4: no change
  menu.SetSelectedLevel(2);
  // A binding writes through the same setter.
  EXPECT_TRUE(menu.SetValue("SelectedLevel", BindingValue(9)));
  // Five writes leave three entries: the repeated 4 and the 12 clamped to 4 change nothing, while
  // the bound 9 moves the selection from 2 to 4.
  EXPECT_EQ(seen, (std::vector<std::string>{"4 MORE LEVELS\nCOMING SOON off", "2 PLAY on",
                                            "4 MORE LEVELS\nCOMING SOON off"}));
  // What only the selection's setter may change is read-only for bindings.
  EXPECT_FALSE(menu.SetValue("PlayBtnClickable", BindingValue(true)));
  EXPECT_FALSE(menu.SetValue("PlayBtnLabel", BindingValue(std::string("x"))));
}

TEST(MainMenuDataContext, DevelopmentBuildLabelFollowsTheSettings) {
  {
    // The inner block ends this engine before the next Build starts one with different settings.
    Build build(0);
    EXPECT_TRUE(MainMenuDataContext().DevBuildLabelVisible());
  }
  Build build(0, R"("m_DevelopmentBuild": false)");
  EXPECT_FALSE(MainMenuDataContext().DevBuildLabelVisible());
}

TEST(LevelCompletedDataContext, StartsClickableWithThePlayLabel) {
  Build build(0);
  LevelCompletedDataContext m;
  EXPECT_TRUE(m.PlayBtnClickable());
  EXPECT_EQ(m.PlayBtnLabel(), "PLAY");
  BindingValue v;
  // Asserted, because std::get below throws if the value does not hold a string.
  ASSERT_TRUE(m.GetValue("PlayBtnLabel", v));
  EXPECT_EQ(std::get<std::string>(v), "PLAY");
}

TEST(PrivacyNoticeDataContext, AllAcceptedFollowsEveryToggleInAnyOrder) {
  // Listed in alphabetical order, because next_permutation reaches all six orders only when it
  // starts from the smallest. The comparison is by text, not by pointer.
  std::array<const char*, 3> paths = {"AboveAge", "AgreedToPolicy", "DataConsent"};
  do {
    SCOPED_TRACE(std::string(paths[0]) + ", " + paths[1] + ", " + paths[2]);
    PrivacyNoticeDataContext p;
    int changes = 0;
    Subscription s = p.AddListener("AllAccepted", [&] { ++changes; });
    for (size_t i = 0; i < paths.size(); ++i) {
      ASSERT_TRUE(p.SetValue(paths[i], BindingValue(true)));  // as the toggle writes
      // True only after the third toggle, whichever one that is.
      EXPECT_EQ(p.AllAccepted(), i == paths.size() - 1);
    }
    for (const char* off : paths) {
      ASSERT_TRUE(p.SetValue(off, BindingValue(false)));
      EXPECT_FALSE(p.AllAccepted());
      ASSERT_TRUE(p.SetValue(off, BindingValue(true)));
      EXPECT_TRUE(p.AllAccepted());
    }
    // One change when the last toggle completes the set, then two for each of the three toggles
    // switched off and on again: 7. The first two toggles notify nobody, as the result stays
    // false.
    EXPECT_EQ(changes, 1 + 2 * 3);
  } while (std::next_permutation(paths.begin(), paths.end(),
                                 [](const char* a, const char* b) { return std::string(a) < b; }));

  PrivacyNoticeDataContext p;
  // The value is derived from the three toggles, so a binding cannot write it.
  EXPECT_FALSE(p.SetValue("AllAccepted", BindingValue(true)));
  EXPECT_FALSE(p.AllAccepted());
}

TEST(ScreenCommands, OneShotCommandsRunTheirSlotOnceRepeatableOnesEveryTime) {
  Build build(0);
  LevelCompletedDataContext completed;
  GameOverDataContext over;
  TutorialNoticeDataContext tutorial;
  PrivacyNoticeDataContext privacy;
  EndCardDataContext endCard;
  // The model and slot are references, so each row fills and fires the slot of the view-model
  // declared above, not a copy.
  struct Case {
    const char* name;
    ViewModel& model;
    const char* command;
    Action& slot;
    int runsAfterThreePresses;
  };
  const Case cases[] = {
      {"completed continue", completed, "ContinueBtnClick", completed.OnContinue, 1},
      {"completed menu", completed, "BackToMenuBtnClick", completed.OnBackToMenu, 1},
      {"game over retry", over, "RetryBtnClick", over.OnRetry, 1},
      {"game over menu", over, "BackToMenuBtnClick", over.OnBackToMenu, 1},
      {"end card menu", endCard, "BackToMenuBtnClick", endCard.OnBackToMenu, 1},
      {"tutorial continue", tutorial, "ContinueBtnClick", tutorial.OnContinue, 1},
      {"tutorial back", tutorial, "BackToMenuBtnClick", tutorial.OnBackToMenu, 3},
      {"privacy continue", privacy, "ContinueBtnClick", privacy.OnContinue, 3},
      {"privacy cancel", privacy, "BackToMenuBtnClick", privacy.OnBackToMenu, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The command is still recognised, hence true. This press does not use up a one-shot command
    // either, as the slot filled next still runs.
    EXPECT_TRUE(c.model.Invoke(c.command));  // an empty slot does nothing
    int runs = 0;
    c.slot = [&runs] { ++runs; };
    // Presses after a one-shot slot has run also return true; only the count tells the two kinds
    // apart.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(c.model.Invoke(c.command));
    EXPECT_EQ(runs, c.runsAfterThreePresses);
    // Filled again, a one-shot command runs once more.
    c.slot = [&runs] { ++runs; };
    EXPECT_TRUE(c.model.Invoke(c.command));
    EXPECT_EQ(runs, c.runsAfterThreePresses + 1);
    // The callback refers to `runs`, which ends with this iteration, and a repeatable command
    // would otherwise keep it.
    c.slot = nullptr;
  }
}

TEST(PrivacyNoticeDataContext, PolicyLinkOpensTheSettingsAddress) {
  Build build(0, R"("m_PrivacyPolicyUrl": "https://innerline.test/privacy")");
  // Attached before the command is invoked, so that the address is recorded in the host's list.
  ServiceRecorders services(*build.engine);
  PrivacyNoticeDataContext p;
  int slotRuns = 0;
  p.OnPrivacyPolicyClick = [&] { ++slotRuns; };
  EXPECT_TRUE(p.Invoke("PrivacyPolicyClick"));
  EXPECT_EQ(services.host->urls, std::vector<std::string>{"https://innerline.test/privacy"});
  // The view-model opens the address itself and leaves the slot of the same name uncalled, even
  // when it is filled.
  EXPECT_EQ(slotRuns, 0);
}
