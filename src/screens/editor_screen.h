// EditorScreen: the level editor, reached from the main menu (or `--edit` on the command line).
// It holds the level document (gameplay/level_document.h) and what is selected, wires the
// screen's buttons and keys to the document's commands, test-plays the level through the game
// manager (the same engine and rules, and back here as it was left), proves it with the game's
// solver a slice per frame, saves it to My levels, exports and imports level files and copies
// the link of a proven level.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/level_document.h"
#include "gameplay/level_solver.h"
#include "platform/binding/observable.h"
#include "platform/core/object.h"
#include "screens/editor_view.h"

class ComponentRegistry;
class EditorView;
class Text;
template <class T>
class FieldTable;

class EditorScreen : public Component, public EditorViewSource {
 public:
  static constexpr const char* ksTemplate = "screens/Editor";
  /// Registers the editor's types and the main menu's button that opens it.
  static void RegisterTypes(ComponentRegistry& registry);

  /// The name of the memory file a test-play loads.
  static constexpr const char* kPlayedScene = "edited level";
  /// Levels the list shows on one page.
  static constexpr int kListSlots = 6;

  static void DescribeFields(FieldTable<EditorScreen>& t);

  LevelDocument& document() override { return mDocument; }
  const LevelDocument& document() const { return mDocument; }
  EditorSelection& selection() override { return mSelection; }
  const EditorSelection& selection() const { return mSelection; }
  /// The world y at the bottom of the view.
  float scrollY() const override { return mScrollY; }
  void SetScrollY(float y) override;

  /// What a button of that name does ("Undo", "AddArcLeft", "Slot2", ...); the buttons are
  /// named for their action. Unknown names do nothing.
  void Act(const std::string& action);
  /// Opens a level file's text (or a level link) as the level edited; `path` (may be empty) is
  /// the file saves also write. False with the reason on the status line when it is not one.
  bool OpenText(const std::string& text, const std::string& path);

  /// The proof of the level as it stands, when there is one.
  const SolveReport* proof() const override;
  bool proving() const { return static_cast<bool>(mSolver); }
  /// The last link copied, empty before any.
  const std::string& lastLink() const { return mLastLink; }
  const std::string& status() const { return mStatusText; }
  /// A test-play is under way.
  bool testPlaying() const { return mTestPlaying; }
  /// My levels' list covers the editor.
  bool listShown() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void SetStatus(std::string text);
  void Select(EditorSelection selection);
  int SelectedWall() const;
  void TestPlay();
  void BackFromPlay(bool won);
  void Prove();
  void StepProof();
  void Share();
  void Save();
  void Export();
  void Import();
  void ShowList(bool show);
  void FillList();
  void OpenListed(int slot);
  void NewLevel();
  void Keys();
  void RefreshLabels();
  std::string FreshLevelName() const;

  GameObject* m_Panel = nullptr;    // the editing controls, hidden during a test-play
  GameObject* m_PlayBar = nullptr;  // the test-play's bar (back to the editor)
  GameObject* m_List = nullptr;     // My levels
  EditorView* m_View = nullptr;
  Text* m_Status = nullptr;
  Text* m_ListTitle = nullptr;
  Text* m_SnapLabel = nullptr;

  LevelDocument mDocument;
  EditorSelection mSelection;
  float mScrollY = -2.0f;
  std::string mPath;  // the file given to --edit; saves write it too
  std::string mStatusText;
  std::vector<Subscription> mClicks;
  bool mTestPlaying = false;
  bool mStoppedPlay = false;  // the test-play ended by EDIT, not by the ball
  int mListPage = 0;

  // The proof: the solver running, the document version it proves, its result.
  std::unique_ptr<LevelSimulator> mSimulator;
  std::unique_ptr<LevelSolver> mSolver;
  uint64_t mProvingVersion = 0;
  std::optional<SolveReport> mProof;
  uint64_t mProofVersion = 0;
  int mBudget = 240;  // simulation frames a display frame's slice may play
  std::string mLastLink;
  std::string mPickedFile;  // an import the page's file picker delivered
};

/// Put on the main menu's editor button: a click opens the level editor.
class OpenEditorButton : public Component {
 protected:
  void OnEnable() override;
  void OnDisable() override { mClicked.Reset(); }

 private:
  Subscription mClicked;
};
