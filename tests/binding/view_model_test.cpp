/*
 * Checks that a ViewModel can be used purely by name: values are read, written and listened to by
 * path, and commands run by theirs. ConsentModel serves as the example, with three switches whose
 * setters recompute a fourth, read-only value. Tests compare the results and the number of
 * notifications. The last test looks at the one-shot action slot by itself.
 */
#include "platform/binding/view_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Three consents and their conjunction, written only through the setters.
class ConsentModel : public ViewModel {
 public:
  Observable<bool> agreedProperty, aboveAgeProperty, dataProperty, allAcceptedProperty;
  Action OnContinue, OnBack;

  ConsentModel() {
    // Writes by name go through Set, which keeps AllAccepted in step; a direct write to
    // agreedProperty would leave it stale.
    AddProperty("Agreed", agreedProperty, [this](bool v) { Set(agreedProperty, v); });
    AddProperty("AboveAge", aboveAgeProperty, [this](bool v) { Set(aboveAgeProperty, v); });
    AddProperty("Data", dataProperty, [this](bool v) { Set(dataProperty, v); });
    AddProperty("AllAccepted", allAcceptedProperty);
    // The slot is looked at when the command runs, not here, so an action assigned after
    // construction is used.
    AddCommand("ContinueBtnClick", [this] { RunRepeatable(OnContinue); });
    AddCommand("BackBtnClick", [this] { RunOneShot(OnBack); });
  }

 private:
  void Set(Observable<bool>& which, bool v) {
    // The switch is stored first, because the conjunction reads all three back. If the result is
    // unchanged, its listeners hear nothing.
    which.SetValue(v);
    allAcceptedProperty.SetValue(agreedProperty.value() && aboveAgeProperty.value() &&
                                 dataProperty.value());
  }
};

bool AllAccepted(const ConsentModel& m) {
  BindingValue v;
  EXPECT_TRUE(m.GetValue("AllAccepted", v));
  // std::get throws if the value holds another type, so this also checks that the property is a
  // bool.
  return std::get<bool>(v);
}

}  // namespace

TEST(ViewModel, WritesByPathGoThroughTheSetter) {
  struct Step {
    const char* path;
    bool value;
    bool allAccepted;
  };
  // Every order of switching on ends with AllAccepted on the last one; any one off turns it off.
  const std::vector<std::vector<Step>> orders = {
      {{"Agreed", true, false}, {"AboveAge", true, false}, {"Data", true, true}},
      {{"Data", true, false},
       {"Agreed", true, false},
       {"AboveAge", true, true},
       {"Agreed", false, false},
       {"Agreed", true, true}},
      {{"AboveAge", true, false},
       {"Data", true, false},
       {"Agreed", true, true},
       {"Data", false, false}},
  };
  for (const auto& order : orders) {
    ConsentModel m;
    int allChanges = 0;
    Subscription s = m.AddListener("AllAccepted", [&] { ++allChanges; });
    int expectedChanges = 0;
    bool last = false;
    for (const Step& step : order) {
      SCOPED_TRACE(std::string(step.path) + (step.value ? " on" : " off"));
      EXPECT_TRUE(m.SetValue(step.path, step.value));
      EXPECT_EQ(AllAccepted(m), step.allAccepted);
      // Adds 1 when the expected result differs from the one before. In the second order it goes
      // on, off and on again, which makes three changes.
      expectedChanges += step.allAccepted != last;
      last = step.allAccepted;
    }
    EXPECT_EQ(allChanges, expectedChanges);  // only real changes reach the listener
  }
}

TEST(ViewModel, RefusesWritesItCannotTake) {
  ConsentModel m;
  EXPECT_FALSE(m.SetValue("AllAccepted", true));  // read-only
  EXPECT_FALSE(m.SetValue("Agreed", 1));          // an int for a bool
  EXPECT_FALSE(m.SetValue("Nothing", true));
  EXPECT_FALSE(AllAccepted(m));
  BindingValue v;
  EXPECT_FALSE(m.GetValue("Nothing", v));
  EXPECT_FALSE(m.AddListener("Nothing", [] {}).active());
}

TEST(ViewModel, CommandsRunByName) {
  ConsentModel m;
  int continues = 0, backs = 0;
  m.OnContinue = [&] { ++continues; };
  m.OnBack = [&] { ++backs; };
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(m.Invoke("ContinueBtnClick"));
    // True on the second pass too, although the slot is then empty: the result says that the
    // command exists, not that an action ran.
    EXPECT_TRUE(m.Invoke("BackBtnClick"));
  }
  EXPECT_EQ(continues, 2);  // repeatable
  EXPECT_EQ(backs, 1);      // one-shot: the slot is empty after the first run
  EXPECT_FALSE(m.Invoke("RetryBtnClick"));
  EXPECT_TRUE(m.HasCommand("BackBtnClick"));
}

TEST(ActionSlots, OneShotKeepsWhatTheActionPutBack) {
  Action slot;
  int runs = 0;
  slot = [&] {
    ++runs;
    // The action refills the slot it was started from. RunOneShot must therefore empty the slot
    // before running the action; emptying it afterwards would lose the new one. The runs go 1,
    // then 1 + 10 = 11, then stay.
    slot = [&] { runs += 10; };  // refilled while running
  };
  RunOneShot(slot);
  EXPECT_EQ(runs, 1);
  RunOneShot(slot);
  EXPECT_EQ(runs, 11);
  RunOneShot(slot);  // empty: nothing
  EXPECT_EQ(runs, 11);
}
