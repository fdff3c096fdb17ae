/*
 * Keeps the level carousel, the selected level and the play button in step. While the menu is
 * active, Update turns the carousel's position into a level number and passes it to
 * SetSelectedLevel, which clamps it, sets the button and then notifies the selection's listeners.
 * When the menu is shown, data flows the other way: OnEnable copies the selection into the
 * carousel, and it has to do so before Update next reads the position. The MainMenuScreen
 * functions give outside code the same view-model without exposing the behaviour.
 */
#include "screens/main_menu.h"

#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/binding/view_model_holder.h"
#include "platform/front_doors.h"
#include "platform/scene/loader.h"
#include "platform/ui/canvas.h"
#include "screens/start_game_button.h"
#include "screens/ui_level_scroll_panel.h"
#include "screens/view_model_of.h"
#include "services/ad_provider.h"
#include "session/game_settings.h"
#include "session/player_state.h"

namespace {

// Without settings the count is 0, so no level passes the playable test in SetSelectedLevel and
// the play button stays off.
int NumLevels() {
  const GameSettings* settings = GameSettings::Instance();
  return settings ? settings->numLevels() : 0;
}

}  // namespace

// ---- The view-model ----------------------------------------------------------------------------

// Bindings may write only what the menu's widgets set: the selection. Everything else is filled
// by code through the C++ setters.
MainMenuDataContext::MainMenuDataContext() {
  // A widget's write goes through SetSelectedLevel, so it is clamped and updates the button just
  // as a call from code does.
  AddProperty(ksSelectedLevelPath, selectedLevelProperty,
              [this](int level) { SetSelectedLevel(level); });
  AddProperty("PlayBtnClickable", playBtnClickableProperty);
  AddProperty("PlayBtnLabel", playBtnLabelProperty);
  AddProperty("DevBuildLabelVisible", devBuildLabelVisibleProperty);

  const GameSettings* settings = GameSettings::Instance();
  devBuildLabelVisibleProperty.SetValue(settings && settings->developmentBuild());
  const PlayerState* state = PlayerState::Instance();
  const int next = (state ? state->levelProgress() : 0) + 1;
  // The last number is the placeholder, so it is never the starting choice. With 10 levels,
  // progress 8 gives level 9, while progress 9 gives 10, which is above 9 and wraps to 1.
  SetSelectedLevel(next > NumLevels() - 1 ? 1 : next);
}

void MainMenuDataContext::SetSelectedLevel(int level) {
  const PlayerState* state = PlayerState::Instance();
  const int visible = state ? state->numVisibleLevels() : 0;
  int a = level < 1 ? 1 : level;
  if (a >= visible) a = visible;
  // Strictly less, because the number equal to NumLevels() is the placeholder. With 10 levels, all
  // visible, a request for 12 is clamped to 10 and disables the button; with 4 visible, a request
  // for 7 becomes 4 and is playable.
  if (a < NumLevels()) {
    playBtnClickableProperty.SetValue(true);
    playBtnLabelProperty.SetValue(ksPlayLabel);
  } else {
    // The placeholder: offered, never played.
    playBtnClickableProperty.SetValue(false);
    playBtnLabelProperty.SetValue(ksComingSoonLabel);
  }
  selectedLevelProperty.SetValue(a);
}

// ---- The behaviour -----------------------------------------------------------------------------

void MainMenu::DescribeFields(FieldTable<MainMenu>& t) {
  t.Add("m_LoopAccentInterval", &MainMenu::m_LoopAccentInterval)
      .Range(0, 3600)
      .Add("m_LoopAccentSfxId", &MainMenu::m_LoopAccentSfxId)
      .Add("m_LevelScrollPanel", &MainMenu::m_LevelScrollPanel)
      .Add("m_LevelSelectedSfxId", &MainMenu::m_LevelSelectedSfxId)
      .Add("m_LogoAnimation", &MainMenu::m_LogoAnimation)
      .Add("m_LogoAnimationDelay", &MainMenu::m_LogoAnimationDelay)
      .Range(0, 3600);
}

// Moves only the target. The selection changes later, when UpdateSelection finds scrollIndex
// nearest to another element.
void MainMenu::NextLevel() {
  if (m_LevelScrollPanel) m_LevelScrollPanel->scrollTo += 1.0f;
}

void MainMenu::PrevLevel() {
  if (m_LevelScrollPanel) m_LevelScrollPanel->scrollTo -= 1.0f;
}

void MainMenu::Hide() {
  // The menu stops taking presses while it animates away: a second tap on play would start a
  // second game.
  if (auto* group = GetComponent<CanvasGroup>()) group->interactable = false;
  // With an Animation the object stays active until the animation's event arrives through
  // OnAnimationEvent, so the clip has to carry that event for the menu to go away.
  if (auto* animation = GetComponent<Animation>())
    animation->SetTrigger("Hide");
  else
    OnHideComplete();
}

void MainMenu::OnHideComplete() {
  gameObject()->SetActive(false);
}

// The name must match the event in the hide animation exactly. False tells the caller that the
// event was not handled here.
bool MainMenu::OnAnimationEvent(std::string_view method) {
  if (method != "OnHideComplete") return false;
  OnHideComplete();
  return true;
}

void MainMenu::Awake() {
  mHolder = GetComponent<ViewModelHolder>();
}

// Asks the holder on each call instead of keeping the model, so a replaced view-model is picked
// up. Callers must handle null.
MainMenuDataContext* MainMenu::ViewModel() const {
  return mHolder ? mHolder->GetViewModel<MainMenuDataContext>() : nullptr;
}

void MainMenu::OnEnable() {
  // Undoes what Hide() switched off; without this a menu shown for the second time would ignore
  // presses.
  if (auto* group = GetComponent<CanvasGroup>()) group->interactable = true;
  mLoopAccentTimer = 0.0f;
  mLogoAnimationTimer = 0.0f;
  if (m_LevelScrollPanel) {
    const PlayerState* state = PlayerState::Instance();
    m_LevelScrollPanel->minElementIdx = 0;
    // Elements count from 0 and levels from 1: with 5 visible levels the range is 0 to 4.
    m_LevelScrollPanel->maxElementIdx = state ? state->numVisibleLevels() - 1 : 0;
    if (const MainMenuDataContext* vm = ViewModel()) {
      m_LevelScrollPanel->scrollTo = static_cast<float>(vm->SelectedLevel() - 1);
      // Position and target are set together, so level 3 puts both at 2.0. If only the target were
      // set, the next UpdateSelection would read the old position and overwrite the selection with
      // it.
      m_LevelScrollPanel->scrollIndex = m_LevelScrollPanel->scrollTo;
    }
  }
  if (m_LogoAnimation) m_LogoAnimation->SetActive(false);
}

void MainMenu::Update() {
  const float dt = Time::deltaTime();

  // Accent: on the interval, heard only with the music.
  mLoopAccentTimer += dt;
  if (mLoopAccentTimer >= m_LoopAccentInterval) {
    if (MusicController::Instance() && !MusicController::IsMuted())
      SoundEffects::Play(m_LoopAccentSfxId);
    // Also reset when the music is muted, so unmuting does not release an overdue accent; the next
    // one waits for the end of the running interval.
    mLoopAccentTimer = 0.0f;
  }

  // Logo: counts only while a level is shown and no advert covers it.
  if (!AdProvider::IsShowingAd() && Level::Active()) {
    // An advert pauses this count but does not clear it: 0.6 s before the advert and 0.4 s after
    // it make up a delay of 1 s.
    mLogoAnimationTimer += dt;
    if (mLogoAnimationTimer >= m_LogoAnimationDelay && m_LogoAnimation &&
        !m_LogoAnimation->activeSelf())
      m_LogoAnimation->SetActive(true);
  }

  if (MainMenuDataContext* vm = ViewModel()) UpdateSelection(*vm);
}

void MainMenu::UpdateSelection(MainMenuDataContext& viewModel) {
  if (!m_LevelScrollPanel) return;
  // The nearest element, kept inside the carousel's range: a drag resting half an element past
  // the last one would otherwise round beyond it, differ from the (clamped) selection on every
  // frame and click each frame.
  const UILevelScrollPanel& panel = *m_LevelScrollPanel;
  const int n = static_cast<int>(
      UILevelScrollPanel::SnapTarget(panel.scrollIndex, panel.minElementIdx, panel.maxElementIdx));
  // Stops here while the element is unchanged, so the sound marks changes only. A position of 2.6
  // in a range of 0 to 4 snaps to element 3, which is level 4.
  if (viewModel.SelectedLevel() == n + 1) return;
  viewModel.SetSelectedLevel(n + 1);
  SoundEffects::Play(m_LevelSelectedSfxId);
}

// ---- The screen --------------------------------------------------------------------------------

void MainMenuScreen::RegisterTypes(ComponentRegistry& registry) {
  registry.Register<MainMenuDataContext>("MainMenuDataContext");
  registry.Register<MainMenu>("MainMenu");
  registry.Register<UILevelScrollPanel>("UILevelScrollPanel");
  registry.Register<StartGameButton>("StartGameButton");
}

void MainMenuScreen::Hide(GameObject& menu) {
  if (auto* behaviour = menu.GetComponent<MainMenu>())
    behaviour->Hide();
  else
    menu.SetActive(false);  // a menu without its behaviour simply goes
}

int MainMenuScreen::SelectedLevel(GameObject& menu) {
  const MainMenuDataContext* model = ViewModelOf<MainMenuDataContext>(menu);
  return model ? model->SelectedLevel() : 1;
}

// Writes the view-model without moving the carousel. Call it before the menu is shown, so that
// OnEnable picks the level up; on an active menu the next Update puts the carousel's own level
// back.
void MainMenuScreen::SelectLevel(GameObject& menu, int level) {
  if (MainMenuDataContext* model = ViewModelOf<MainMenuDataContext>(menu))
    model->SetSelectedLevel(level);
}

Subscription MainMenuScreen::ListenToSelection(GameObject& menu, std::function<void()> onChange) {
  MainMenuDataContext* model = ViewModelOf<MainMenuDataContext>(menu);
  // Without a view-model the callback is dropped and the caller gets an empty subscription.
  if (!model) return {};
  return model->AddListener(MainMenuDataContext::ksSelectedLevelPath, std::move(onChange));
}
