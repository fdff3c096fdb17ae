/*
 * Runs the level editor: button clicks and most shortcut keys end in one dispatcher that changes
 * the level document, the selection or the status line. A proof counts only while the document
 * still has the version it was made for, so an edit retires it. Proving is split in two: one call
 * sets up a simulator and a solver over it, then the per-frame update plays a slice at a time
 * until a report is ready. Sharing and saving take their schedule from that report. A test-play
 * hands the level's text to the game manager as a memory file and returns through a callback.
 */
#include "screens/editor_screen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "flow/game_manager.h"
#include "flow/level_simulators.h"
#include "gameplay/level_check.h"
#include "platform/core/files.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/input/input.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"
#include "platform/services/services.h"
#include "platform/store/store.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "screens/editor_view.h"
#include "session/level_link.h"
#include "session/my_levels.h"

namespace {

// A display frame's slice of the proof aims at this many milliseconds, so the editor keeps its
// frame rate while the solver plays the level.
constexpr double kSliceMs = 6.0;

// Takes a share of one, not of a hundred: 0.37 gives "37%". The precision of zero rounds to whole
// percents.
std::string Percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f%%", share * 100.0);
  return text;
}

// A file name from a level's name: letters, digits, spaces, '-' and '_' kept.
std::string FileNameOf(const std::string& name) {
  // Works byte by byte, so "a/b:c" becomes "a_b_c.json" and a character stored as several bytes
  // turns into several underscores. Path separators and dots never survive, so the result stays a
  // single file name.
  std::string out;
  for (char c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == ' ';
    out += keep ? c : '_';
  }
  // An empty name would otherwise give a file called just ".json".
  if (out.empty()) out = "level";
  return out + ".json";
}

}  // namespace

void EditorScreen::RegisterTypes(ComponentRegistry& registry) {
  registry.Register<EditorScreen>("EditorScreen");
  registry.Register<EditorView>("EditorView");
  registry.Register<OpenEditorButton>("OpenEditorButton");
}

// Binds the scene's field names to the members. The rest of the class checks these pointers before
// use, so a screen that lacks one of the parts still runs.
void EditorScreen::DescribeFields(FieldTable<EditorScreen>& t) {
  t.Add("m_Panel", &EditorScreen::m_Panel)
      .Add("m_PlayBar", &EditorScreen::m_PlayBar)
      .Add("m_List", &EditorScreen::m_List)
      .Add("m_View", &EditorScreen::m_View)
      .Add("m_Status", &EditorScreen::m_Status)
      .Add("m_ListTitle", &EditorScreen::m_ListTitle)
      .Add("m_SnapLabel", &EditorScreen::m_SnapLabel);
}

// Attaching hands the view this screen as its source of document, selection, scroll and proof. The
// scroll starts half a world unit below the band's bottom edge, so that edge is in sight.
void EditorScreen::Awake() {
  if (m_View) m_View->Attach(this);
  mDocument = LevelDocument(LevelDocument::NewLevel(FreshLevelName()));
  mScrollY = mDocument.data().minY - 0.5f;
}

void EditorScreen::OnEnable() {
  // Dropping the old subscriptions first keeps a second enable from making one click act twice.
  mClicks.clear();
  std::vector<Button*> buttons;
  // Inactive buttons are included because the play bar and the list are hidden most of the time,
  // yet their buttons must be wired too.
  gameObject()->GetComponentsInChildren<Button>(buttons, /*includeInactive=*/true);
  for (Button* button : buttons) {
    // The name is copied into the handler, so the action is fixed at this moment; renaming a
    // button's object changes what it does on the next enable.
    const std::string action = button->gameObject()->name();
    mClicks.push_back(button->onClick.Subscribe([this, action] { Act(action); }));
  }
  // During a test-play the bar stays up and the panel stays hidden, even if the screen is enabled
  // again. BackFromPlay() swaps them.
  if (!mTestPlaying) {
    if (m_Panel) m_Panel->SetActive(true);
    if (m_PlayBar) m_PlayBar->SetActive(false);
  }
  if (m_List) m_List->SetActive(false);
  RefreshLabels();
  if (mStatusText.empty())
    SetStatus("Drag walls, the goal and the handles. PLAY tries the level, PROVE checks it.");
}

void EditorScreen::OnDisable() {
  mClicks.clear();
}

// The text is kept even when there is no label to show it, since status() and the greeting check
// in OnEnable() read the stored copy.
void EditorScreen::SetStatus(std::string text) {
  mStatusText = std::move(text);
  if (m_Status) m_Status->SetText(mStatusText);
}

// Keeps the view within one world unit of the band. With minY 0, maxY 20 and 10 units visible, the
// scroll runs from -1 to 11. With maxY 6 the upper bound would be -3, below the lower one, which
// std::clamp does not allow; the max() raises it to -1 and the view is pinned there.
void EditorScreen::SetScrollY(float y) {
  const LevelDocumentData& d = mDocument.data();
  const float visible = m_View ? m_View->visibleHeight() : 10.0f;
  const float lowest = d.minY - 1.0f;
  const float highest = std::max(lowest, d.maxY + 1.0f - visible);
  mScrollY = std::clamp(y, lowest, highest);
}

// Gives -1 when something else is selected or the index lies past the last wall, which can happen
// between an undo and the next Update(). Callers test for a value of at least zero before
// indexing.
int EditorScreen::SelectedWall() const {
  if (mSelection.kind != EditorSelection::Kind::Wall) return -1;
  return mSelection.index < static_cast<int>(mDocument.data().walls.size()) ? mSelection.index : -1;
}

void EditorScreen::Select(EditorSelection selection) {
  mSelection = selection;
}

// The stored report is handed out only while the document has the version it was made for. Callers
// must ask again after an edit instead of keeping the pointer.
const SolveReport* EditorScreen::proof() const {
  return mProof && mProofVersion == mDocument.version() ? &*mProof : nullptr;
}

// Finds the lowest free number: with "My level 1" and "My level 3" saved, the answer is "My level
// 2". The loop ends because the list of taken names is finite. Without an engine no name counts as
// taken and the first one is returned.
std::string EditorScreen::FreshLevelName() const {
  std::vector<std::string> taken;
  if (Engine* engine = Engine::CurrentOrNull()) taken = MyLevels(engine->store()).Names();
  for (int n = 1;; ++n) {
    const std::string name = "My level " + std::to_string(n);
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
  }
}

void EditorScreen::RefreshLabels() {
  if (m_SnapLabel) m_SnapLabel->SetText(mDocument.snap().grid ? "SNAP ON" : "SNAP OFF");
}

// ---- Actions ---------------------------------------------------------------------------------

void EditorScreen::Act(const std::string& action) {
  LevelDocument& doc = mDocument;
  // Worked out once, before the action runs. Branches that add or remove walls must not rely on it
  // afterwards.
  const int wall = SelectedWall();
  // New walls and spikes appear at this height, so they land in sight: scrolled to 4 with 10 units
  // visible, that is 9.
  const float viewMiddle = mScrollY + (m_View ? m_View->visibleHeight() : 10.0f) * 0.5f;
  // Puts the hint on the status line itself, so a branch only has to stop when this returns false.
  auto needWall = [&] {
    if (wall >= 0) return true;
    SetStatus("Select a wall first: tap it.");
    return false;
  };
  if (action == "Menu") {
    if (GameManager* manager = GameManager::Instance()) manager->CloseEditor();
  } else if (action == "Undo") {
    // The label is read before undoing, because the undo moves the history and the label would
    // then belong to another step. Redo does the same.
    const std::string label = doc.UndoLabel();
    SetStatus(doc.Undo() ? "Undone: " + label : "Nothing to undo.");
    // Indexes in the selection may point at walls or pieces the undo took away, so it is dropped.
    mSelection = {};
  } else if (action == "Redo") {
    const std::string label = doc.RedoLabel();
    SetStatus(doc.Redo() ? "Redone: " + label : "Nothing to redo.");
    mSelection = {};
  } else if (action == "Play") {
    TestPlay();
  } else if (action == "EditBack") {
    // Set before the manager is told to stop, so that BackFromPlay() finds it even when the
    // callback runs inside that call.
    mStoppedPlay = true;
    if (GameManager* manager = GameManager::Instance()) manager->StopLevelFile();
  } else if (action == "Prove") {
    Prove();
  } else if (action == "Share") {
    Share();
  } else if (action == "AddWall") {
    const int added = doc.AddWall({0.0f, viewMiddle});
    if (added < 0) {
      SetStatus("A level holds at most " + std::to_string(EditorLimits::kMaxWalls) + " walls.");
    } else {
      // The new wall's first piece is selected along with it, so its end handle is ready to drag.
      Select({EditorSelection::Kind::Wall, added, 0});
      SetStatus("Wall added: drag it into place; add pieces at its end.");
    }
  } else if (action == "AddStraight" || action == "AddArcLeft" || action == "AddArcRight") {
    if (!needWall()) return;
    WallPartData piece;
    // Lengths and radii are in hundredths of a world unit: 150 is 1.5 units and 80 is 0.8. A
    // positive turn goes left and a negative one right on a wall that is not flipped. A straight
    // gets a radius and degrees too, but its curve flag stays false.
    piece.curve = action != "AddStraight";
    piece.length = 150.0f;
    piece.radius = 80.0f;
    piece.degrees = action == "AddArcRight" ? -45 : 45;
    if (doc.AddPiece(wall, piece)) {
      // The size is read after the piece was added, so size minus one is the new piece at the
      // wall's end.
      Select({EditorSelection::Kind::Wall, wall,
              static_cast<int>(doc.data().walls[static_cast<size_t>(wall)].parts.size()) - 1});
      SetStatus(piece.curve ? "Arc added: drag its end to turn it, its centre for the radius."
                            : "Straight added: drag its end to change its length.");
    } else {
      SetStatus("A wall holds at most " + std::to_string(EditorLimits::kMaxPieces) + " pieces.");
    }
  } else if (action == "AddSpike") {
    const int added = doc.AddObstacle({0.0f, viewMiddle}, {0.5f, 0.5f});
    // The -1 means no piece, as obstacles have none.
    if (added >= 0) Select({EditorSelection::Kind::Obstacle, added, -1});
    SetStatus(added >= 0 ? "Spike added: the ball must not touch it." : "No room for more.");
  } else if (action == "Delete") {
    // Deletes the smallest thing selected: an obstacle, else one piece of a wall that has several,
    // else the whole wall.
    if (mSelection.kind == EditorSelection::Kind::Obstacle) {
      doc.DeleteObstacle(mSelection.index);
      SetStatus("Obstacle deleted.");
      mSelection = {};
    } else if (wall >= 0) {
      const auto& parts = doc.data().walls[static_cast<size_t>(wall)].parts;
      if (parts.size() > 1 && mSelection.piece >= 0) {
        doc.RemovePiece(wall, mSelection.piece);
        SetStatus("Piece removed.");
        // The wall stays selected as a whole, so a second Delete removes the wall and not the
        // piece that moved into the gap.
        mSelection.piece = -1;
      } else if (doc.DeleteWall(wall)) {
        SetStatus("Wall deleted.");
        mSelection = {};
      } else {
        SetStatus("A level needs a wall to start on.");
      }
    } else {
      SetStatus("Select a wall or an obstacle first.");
    }
  } else if (action == "Rotate") {
    if (mSelection.kind == EditorSelection::Kind::Obstacle) {
      doc.RotateObstacle(mSelection.index,
                         doc.data().obstacles[static_cast<size_t>(mSelection.index)].rotation + 15);
    } else if (needWall()) {
      doc.RotateWall(wall, doc.data().walls[static_cast<size_t>(wall)].startDegree + 15);
      // A button press has no pointer release to end the gesture, so it is ended here.
      doc.EndGesture();
    }
  } else if (action == "Flip") {
    if (needWall()) doc.SetFlipped(wall, !doc.data().walls[static_cast<size_t>(wall)].flipped);
  } else if (action == "Bounce") {
    if (!needWall()) return;
    const bool on = !doc.data().walls[static_cast<size_t>(wall)].isBouncing;
    doc.SetBouncing(wall, on);
    SetStatus(on ? "Bouncing: the ball is thrown off at once." : "A plain wall again.");
  } else if (action == "Loop") {
    if (!needWall()) return;
    const bool on = !doc.data().walls[static_cast<size_t>(wall)].isLoop;
    doc.SetLoop(wall, on);
    // The ball goes on from the end to the start of a loop: they should meet.
    const EditorWall& w = doc.data().walls[static_cast<size_t>(wall)];
    // Measured after the flag is set; the wall becomes a loop even when its ends are apart, and
    // the status only tells how far. A gap of 0.03 units passes as closed, while 0.42 is reported.
    const float gap = (WallEnd(w).position - w.position).Magnitude();
    char gapText[64];
    std::snprintf(gapText, sizeof gapText, "%.2f", gap);
    SetStatus(!on           ? "No longer a loop."
              : gap > 0.05f ? std::string("A loop, but its end is ") + gapText +
                                  " units from its start: add arcs until they meet."
                            : "A loop: the ball runs round it until it jumps.");
  } else if (action == "Start") {
    // Without a wall, needWall() has already written its hint, and the && keeps this line from
    // replacing it.
    if (needWall() && doc.SetStartWall(wall)) SetStatus("The ball starts on this wall.");
  } else if (action == "Snap") {
    doc.snap().grid = !doc.snap().grid;
    RefreshLabels();
    SetStatus(doc.snap().grid ? "Snapping to the grid and to wall ends." : "Snapping off.");
  } else if (action == "Taller" || action == "Shorter") {
    // Ending the gesture before and after keeps this change apart from a drag that came before it
    // and from the next press.
    doc.EndGesture();
    doc.SetBandTop(doc.data().maxY + (action == "Taller" ? 2.0f : -2.0f));
    doc.EndGesture();
    SetStatus("The level is " +
              std::to_string(static_cast<int>(doc.data().maxY - doc.data().minY)) + " units tall.");
  } else if (action == "Save") {
    Save();
  } else if (action == "Levels") {
    ShowList(true);
  } else if (action == "Export") {
    Export();
  } else if (action == "Import") {
    Import();
  } else if (action == "ListClose") {
    ShowList(false);
  } else if (action == "ListPrev" || action == "ListNext") {
    // The page may run past either end here; FillList() brings it back into range.
    mListPage += action == "ListNext" ? 1 : -1;
    FillList();
  } else if (action == "ListNew") {
    NewLevel();
    ShowList(false);
  } else if (action.rfind("Slot", 0) == 0 && action.size() == 5) {
    // The name must be "Slot" plus one character, so "Slot2" opens slot 2 of the page shown.
    OpenListed(action[4] - '0');
  }
}

bool EditorScreen::OpenText(const std::string& text, const std::string& path) {
  std::string error;
  // Nothing in the editor changes until the text has been decoded and parsed, so a failed open
  // leaves the current level, its proof and its path as they were.
  std::string fileText = text;
  // Leading white space is skipped to look at the first real character. An opening brace means a
  // level file; anything else is tried as a link. Blank text goes on to the parser.
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] != '{') {
    // Not JSON: a level link (or its DATA).
    const std::optional<SharedLevel> shared = DecodeLevelLink(text, error);
    if (!shared) {
      SetStatus("Cannot open it: " + error);
      return false;
    }
    fileText = LevelFileText(shared->level);
  }
  std::optional<LevelDocumentData> data = LevelDocument::Parse(fileText, error);
  if (!data) {
    SetStatus("Cannot open it: " + error);
    return false;
  }
  // The solver was built over the simulator, so it goes first, here and wherever both are dropped.
  mSolver.reset();
  mSimulator.reset();
  mProof.reset();
  mDocument.Replace(std::move(*data));
  mSelection = {};
  // An empty path detaches the editor from the file opened before, so the next save does not write
  // this level over it.
  mPath = path;
  mScrollY = mDocument.data().minY - 0.5f;
  SetStatus("Editing \"" + mDocument.data().name + "\".");
  return true;
}

void EditorScreen::NewLevel() {
  mSolver.reset();
  mSimulator.reset();
  mProof.reset();
  mDocument.Replace(LevelDocument::NewLevel(FreshLevelName()), "New level");
  mSelection = {};
  // Without this, saving the new level would also write it to the file edited before.
  mPath.clear();
  mScrollY = mDocument.data().minY - 0.5f;
  SetStatus("A new level: \"" + mDocument.data().name + "\".");
}

// ---- Test-play -------------------------------------------------------------------------------

void EditorScreen::TestPlay() {
  GameManager* manager = GameManager::Instance();
  Engine& engine = gameObject()->engine();
  // The same text is checked and then played, so what the check accepted is what runs.
  const std::string canonical = mDocument.CanonicalText();
  // The check answers with an empty string when the level is fine, and with the reason otherwise.
  const std::string problem = LoaderLevelCheck(engine)(canonical);
  if (!problem.empty()) {
    SetStatus("The level cannot be played: " + problem);
    return;
  }
  // The level is played from memory under a fixed name, so a test-play needs no save and the next
  // one replaces this text.
  engine.assets().SetMemoryFile(kPlayedScene, canonical);
  if (!manager || !manager->PlayLevelFile(kPlayedScene, [this](bool won) { BackFromPlay(won); })) {
    SetStatus("Cannot play now.");
    return;
  }
  // The controls are swapped only once the manager has accepted the level; a refusal above leaves
  // the panel usable.
  mTestPlaying = true;
  mStoppedPlay = false;
  if (m_Panel) m_Panel->SetActive(false);
  if (m_List) m_List->SetActive(false);
  if (m_PlayBar) m_PlayBar->SetActive(true);
  SetStatus("Test-play: hold to run, let go to jump.");
}

// Called when the test-play ends, whichever way. After a stop by the EDIT button the value of won
// is ignored, since neither a win nor a loss would describe it.
void EditorScreen::BackFromPlay(bool won) {
  mTestPlaying = false;
  if (m_PlayBar) m_PlayBar->SetActive(false);
  if (m_Panel) m_Panel->SetActive(true);
  if (mStoppedPlay)
    SetStatus("Back from the test-play.");
  else
    SetStatus(won ? "You reached the goal. PROVE it to share it."
                  : "The ball was lost. Try again, or change the level.");
}

// ---- Proof -----------------------------------------------------------------------------------

void EditorScreen::Prove() {
  if (!InstalledLevelSimulatorMaker()) {
    SetStatus("This build cannot prove levels.");
    return;
  }
  // A finished report for the unchanged level is shown again instead of being worked out anew,
  // also when it found no route. A run still in progress does not count as finished: pressing
  // PROVE then starts over.
  if (const SolveReport* done = proof()) {
    SetStatus(done->won ? "Already proven: " + done->Summary() : done->Summary());
    return;
  }
  const std::string canonical = mDocument.CanonicalText();
  const std::string problem = LoaderLevelCheck(gameObject()->engine())(canonical);
  if (!problem.empty()) {
    SetStatus("The level cannot be played: " + problem);
    return;
  }
  mSolver.reset();
  mSimulator = InstalledLevelSimulatorMaker()(canonical);
  mSolver = std::make_unique<LevelSolver>(*mSimulator);
  // StepProof() compares this with the document each frame, which is how it notices an edit made
  // while the solver runs.
  mProvingVersion = mDocument.version();
  SetStatus("Proving: the game plays the level to find a way through...");
}

// Runs once per frame from Update() and does nothing while no solver exists.
void EditorScreen::StepProof() {
  if (!mSolver) return;
  if (mProvingVersion != mDocument.version()) {
    // The level changed under the proof: it proves something else now.
    mSolver.reset();
    mSimulator.reset();
    SetStatus("The level changed: PROVE again.");
    return;
  }
  // The proof pauses during a test-play but keeps its solver, and goes on after the return.
  if (mTestPlaying) return;
  const auto t0 = std::chrono::steady_clock::now();
  const bool done = mSolver->Step(mBudget);
  // Measured on the steady clock, so a change of the system time cannot upset the budget.
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // The next slice's size follows what this one took.
  if (ms < kSliceMs * 0.6)
    mBudget = std::min(mBudget * 3 / 2 + 1, 50000);
  else if (ms > kSliceMs * 1.5)
    mBudget = std::max(mBudget / 2, 20);
  if (!done) {
    SetStatus("Proving: " + std::to_string(mSolver->framesPlayed()) + " frames played...");
    return;
  }
  // The report is copied out before the solver goes, and is stored with the version the solver
  // worked on.
  mProof = mSolver->report();
  mProofVersion = mProvingVersion;
  mSolver.reset();
  mSimulator.reset();
  if (mProof->won) {
    char window[64];
    // Frames become milliseconds at 60 per second: a window of 12 frames is 200 ms.
    std::snprintf(window, sizeof window, "%d frames (%.0f ms)", mProof->narrowest,
                  mProof->narrowest * 1000.0 / 60.0);
    SetStatus("Winnable: " + std::to_string(mProof->route.size()) + " jumps, narrowest window " +
              window + ", about " + Percent(mProof->winRate) +
              " of attempts win. SHARE copies its link.");
  } else if (!mProof->error.empty()) {
    SetStatus("The level cannot be played: " + mProof->error);
  } else {
    // A search that ended without a route and without an error still leaves its best try in the
    // report, which the view draws in another colour.
    char height[32];
    std::snprintf(height, sizeof height, "%.1f", mProof->bestHeight);
    SetStatus(std::string("No route found: the best try reached height ") + height + " after " +
              std::to_string(mProof->bestJumps) + " jumps.");
  }
}

void EditorScreen::Share() {
  // Both tests matter: a report may be missing or outdated, or be current and hold a failed
  // search.
  const SolveReport* p = proof();
  if (!p || !p->won) {
    SetStatus("Only a proven level can be shared: PROVE it first.");
    return;
  }
  // The link joins the level's text and the schedule that wins it. It is kept in mLastLink even
  // when no clipboard takes it.
  mLastLink = LevelLinkAddress({mDocument.CanonicalText(), p->schedule});
  const bool copied = gameObject()->engine().services().host().CopyText(mLastLink);
  SetStatus((copied ? "Link copied (" : "Link ready (") + std::to_string(mLastLink.size()) +
            " characters)" + (copied ? "." : ", but there is no clipboard here."));
}

// ---- My levels, files --------------------------------------------------------------------------

void EditorScreen::Save() {
  Engine& engine = gameObject()->engine();
  MyLevels levels(engine.store(), LoaderLevelCheck(engine));
  // The schedule is saved only with a current winning proof. OpenListed() reads an empty one as
  // "not proven".
  const SolveReport* p = proof();
  std::string error;
  if (!levels.Save(
          {mDocument.data().name, mDocument.CanonicalText(), p && p->won ? p->schedule : ""},
          error)) {
    SetStatus(error);
    return;
  }
  std::string where = "Saved \"" + mDocument.data().name + "\" in My levels";
  // The store comes first and the file second, so a file that cannot be written leaves the level
  // saved; the status then reports both results.
  if (!mPath.empty()) {
    if (WriteFileAtomically(mPath, mDocument.FileText(), WriteFault::None, &error))
      where += " and to " + mPath;
    else
      where += "; " + mPath + " could not be written: " + error;
  }
  SetStatus(where + ".");
}

void EditorScreen::Export() {
  Engine& engine = gameObject()->engine();
  const std::string name = FileNameOf(mDocument.data().name);
  const std::string text = mDocument.FileText();
  // The host is offered the file first. Only when it declines is the file written to disk below.
  if (engine.services().host().OfferFile(name, text)) {
    SetStatus("Exported " + name + ".");
    return;
  }
  // The export goes beside the file being edited if there is one, else into the data folder's
  // "levels". With neither a path nor a data folder the export stops before touching the disk.
  const std::filesystem::path folder = mPath.empty() ? engine.config().dataDir / "levels"
                                                     : std::filesystem::path(mPath).parent_path();
  if (engine.config().dataDir.empty() && mPath.empty()) {
    SetStatus("There is nowhere to export to here.");
    return;
  }
  std::error_code ec;
  // The error code is not looked at, because a folder that could not be made shows up as a failed
  // write just below.
  std::filesystem::create_directories(folder, ec);
  std::string error;
  const std::filesystem::path file = folder / name;
  if (WriteFileAtomically(file, text, WriteFault::None, &error))
    SetStatus("Exported to " + file.string() + ".");
  else
    SetStatus("Cannot export: " + error);
}

void EditorScreen::Import() {
  HostSystem& host = gameObject()->engine().services().host();
  // True means a choice is now pending: its text arrives in a later frame, where Update() collects
  // it. Otherwise the clipboard is read at once.
  if (host.PickFile()) {
    SetStatus("Choose a level file...");
    return;
  }
  const std::optional<std::string> text = host.PasteText();
  if (!text || text->empty()) {
    SetStatus("Copy a level file's text or a level link, then press IMPORT.");
    return;
  }
  OpenText(*text, "");
}

bool EditorScreen::listShown() const {
  return m_List && m_List->activeSelf();
}

void EditorScreen::ShowList(bool show) {
  if (!m_List) return;
  m_List->SetActive(show);
  if (show) {
    // The list opens on its first page with names read afresh, so levels saved since the last time
    // appear.
    mListPage = 0;
    FillList();
  }
}

void EditorScreen::FillList() {
  if (!m_List) return;
  const std::vector<std::string> names = MyLevels(gameObject()->engine().store()).Names();
  // Rounds up: 13 names with 6 slots make 18 / 6 = 3 pages. No names still count as one page,
  // which keeps the clamp below valid.
  const int pages = std::max(1, (static_cast<int>(names.size()) + kListSlots - 1) / kListSlots);
  mListPage = std::clamp(mListPage, 0, pages - 1);
  if (m_ListTitle)
    m_ListTitle->SetText(names.empty()
                             ? "MY LEVELS: NONE YET"
                             : "MY LEVELS (" + std::to_string(names.size()) + ")  " +
                                   std::to_string(mListPage + 1) + "/" + std::to_string(pages));
  std::vector<Button*> buttons;
  // Slots without a level were hidden by an earlier fill, so inactive buttons must be searched as
  // well or they would never come back.
  m_List->GetComponentsInChildren<Button>(buttons, true);
  for (Button* button : buttons) {
    const std::string& n = button->gameObject()->name();
    if (n.rfind("Slot", 0) != 0 || n.size() != 5) continue;
    // The digit in the button's name picks the entry: slot 2 on the second page, whose number is
    // 1, is 6 + 2 = 8.
    const size_t index = static_cast<size_t>(mListPage * kListSlots + (n[4] - '0'));
    const bool used = index < names.size();
    button->gameObject()->SetActive(used);
    if (Text* label = button->gameObject()->GetComponentInChildren<Text>(true))
      label->SetText(used ? names[index] : "");
  }
}

void EditorScreen::OpenListed(int slot) {
  Engine& engine = gameObject()->engine();
  const MyLevels levels(engine.store());
  const std::vector<std::string> names = levels.Names();
  // Must be the same sum as in FillList(), or a click would open another level than its label
  // says. The names are read again here, so the index is checked against the list as it is now.
  const size_t index = static_cast<size_t>(mListPage * kListSlots + slot);
  if (slot < 0 || index >= names.size()) return;
  const std::optional<MyLevel> level = levels.Find(names[index]);
  if (!level) return;
  // Has to come before the proof is put back, since opening clears the proof and gives the
  // document the version that the proof is tied to below.
  if (!OpenText(LevelFileText(level->level), "")) return;
  if (!level->schedule.empty()) {
    // Saved proven: the proof's schedule came with it.
    SolveReport kept;
    // Only the result and the schedule are known again, which is what Share() and Save() need. The
    // path and the statistics keep their defaults.
    kept.won = true;
    kept.schedule = level->schedule;
    mProof = kept;
    mProofVersion = mDocument.version();
  }
  ShowList(false);
  SetStatus("Opened \"" + level->name + "\"" + (level->schedule.empty() ? "." : ", proven."));
}

// ---- Per frame -------------------------------------------------------------------------------

void EditorScreen::Keys() {
  // While a test-play runs or the list covers the editor, the keys must not change the level
  // behind them.
  if (mTestPlaying || (m_List && m_List->activeSelf())) return;
  const bool control = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
  const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  if (control && Input::GetKeyDown(KeyCode::Z)) Act(shift ? "Redo" : "Undo");
  if (control && Input::GetKeyDown(KeyCode::Y)) Act("Redo");
  if (Input::GetKeyDown(KeyCode::Delete) || Input::GetKeyDown(KeyCode::Backspace)) Act("Delete");
  if (!control && Input::GetKeyDown(KeyCode::R)) Act("Rotate");
  Vector2 step;
  // The arrows move by one grid step even when snapping is off.
  const float g = mDocument.snap().gridStep;
  if (Input::GetKeyDown(KeyCode::LeftArrow)) step.x -= g;
  if (Input::GetKeyDown(KeyCode::RightArrow)) step.x += g;
  if (Input::GetKeyDown(KeyCode::UpArrow)) step.y += g;
  if (Input::GetKeyDown(KeyCode::DownArrow)) step.y -= g;
  // Opposite arrows pressed in the same frame cancel out and end here too.
  if (step.x == 0.0f && step.y == 0.0f) return;
  const LevelDocumentData& d = mDocument.data();
  switch (mSelection.kind) {
    case EditorSelection::Kind::Wall:
      if (SelectedWall() >= 0)
        mDocument.MoveWall(mSelection.index,
                           d.walls[static_cast<size_t>(mSelection.index)].position + step);
      break;
    case EditorSelection::Kind::Goal:
      mDocument.MoveGoal(d.goal + step);
      break;
    case EditorSelection::Kind::Obstacle:
      mDocument.MoveObstacle(mSelection.index,
                             d.obstacles[static_cast<size_t>(mSelection.index)].position + step);
      break;
    default:
      // With nothing selected, up and down scroll by four grid steps; left and right do nothing.
      SetScrollY(mScrollY + step.y * 4.0f);
      break;
  }
}

void EditorScreen::Update() {
  // A selection that an undo or a delete took away.
  const LevelDocumentData& d = mDocument.data();
  // The index is tested before the wall it names is looked up, and the || stops there if it is too
  // large. This runs before Keys(), which indexes walls and obstacles by the selection.
  if ((mSelection.kind == EditorSelection::Kind::Wall &&
       (mSelection.index >= static_cast<int>(d.walls.size()) ||
        mSelection.piece >=
            static_cast<int>(d.walls[static_cast<size_t>(mSelection.index)].parts.size()))) ||
      (mSelection.kind == EditorSelection::Kind::Obstacle &&
       mSelection.index >= static_cast<int>(d.obstacles.size())))
    mSelection = {};
  // No value means nothing was picked; an empty text stands for a file that was too large.
  if (std::optional<std::string> picked =
          gameObject()->engine().services().host().TakePickedFile()) {
    if (picked->empty())
      SetStatus("That file is too large to be a level.");
    else
      OpenText(*picked, "");
  }
  Keys();
  StepProof();
  // Setting the scroll to itself applies the limits again, as the band or the visible height may
  // have changed in this frame.
  SetScrollY(mScrollY);
}

// ---- The main menu's button --------------------------------------------------------------------

void OpenEditorButton::OnEnable() {
  auto* button = GetComponent<Button>();
  if (!button) return;
  // The subscription lives in a member until OnDisable() resets it. The manager is looked up at
  // the click, so it need not exist yet when the menu appears.
  mClicked = button->onClick.Subscribe([] {
    if (GameManager* manager = GameManager::Instance()) manager->OpenEditor();
  });
}
