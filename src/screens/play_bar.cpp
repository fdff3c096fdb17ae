/*
 * Polls the game manager for the attempt's progress in LateUpdate and passes it on by two routes:
 * numbers and visibility go to the view-model for the bound widgets, while the fill and the mark
 * are moved directly through their anchors. With no attempt to report, only the shown flag is
 * written and the other values stay as they were.
 */
#include "screens/play_bar.h"

#include <algorithm>

#include "flow/game_manager.h"
#include "platform/scene/fields.h"
#include "platform/ui/rect_transform.h"
#include "screens/view_model_of.h"

PlayBarDataContext::PlayBarDataContext() {
  AddProperty("Shown", shownProperty);
  AddProperty("LevelNumber", levelProperty);
  AddProperty("HeightReached", reachedProperty);
  AddProperty("BestHeight", bestProperty);
  AddProperty("BestShown", bestShownProperty);
}

void PlayBar::DescribeFields(FieldTable<PlayBar>& t) {
  t.Add("m_Fill", &PlayBar::m_Fill).Add("m_Best", &PlayBar::m_Best);
}

void PlayBar::LateUpdate() {
  // The lookup repeats until a view-model is found and the pointer is then kept, so the holder
  // must keep that same model.
  if (!mModel) mModel = ViewModelOf<PlayBarDataContext>(*gameObject());
  if (!mModel) return;
  GameManager::PlayProgress progress;
  const GameManager* manager = GameManager::Instance();
  const bool shown = manager && manager->CurrentProgress(progress);
  mModel->shownProperty.SetValue(shown);
  if (!shown) return;
  mModel->levelProperty.SetValue(progress.level);
  mModel->reachedProperty.SetValue(progress.reached);
  mModel->bestProperty.SetValue(progress.best);
  mModel->bestShownProperty.SetValue(progress.best > 0);
  // The fill spans the track from its left end to the share reached; the mark stands at the
  // best share.
  const float reached = static_cast<float>(std::clamp(progress.reached, 0, 100)) / 100.0f;
  // Anchors are shares of the parent's width, so 45 percent becomes 0.45 and values outside 0 to
  // 100 stop at the track's ends.
  const float best = static_cast<float>(std::clamp(progress.best, 0, 100)) / 100.0f;
  if (m_Fill && m_Fill->anchorMax.x != reached) m_Fill->anchorMax.x = reached;
  if (m_Best && m_Best->anchorMin.x != best) {
    m_Best->anchorMin.x = best;
    // Equal left and right anchors move the mark without stretching it.
    m_Best->anchorMax.x = best;
  }
}

void PlayBarScreen::RegisterTypes(ComponentRegistry& registry) {
  registry.Register<PlayBarDataContext>("PlayBarDataContext");
  registry.Register<PlayBar>("PlayBar");
}
