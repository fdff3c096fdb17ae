// The in-play bar (template: assets/prefabs/screens/PlayBar.json): during an attempt, the
// level's number and a thin bar along the top of the screen filled as far as the ball has got up
// the level's band (the percentage game over shows), with a mark at the level's best. It sits at
// the top edge, away from the ball (which the camera keeps low on the screen) and from the
// thumbs, and takes no touches. It is not one of the screens the game manager switches: it
// follows the manager's play by itself and hides whenever a screen shows.
// - PlayBarDataContext, its view-model;
// - PlayBar, its behaviour: reads the manager's progress after every step and lays out the
//   fill and the mark;
// - PlayBarScreen, its wiring.
#pragma once

#include "platform/binding/view_model.h"
#include "platform/core/object.h"

class ComponentRegistry;
class RectTransform;
template <class T>
class FieldTable;

class PlayBarDataContext : public ViewModel {
 public:
  Observable<bool> shownProperty;      // "Shown": an attempt is on screen
  Observable<int> levelProperty;       // "LevelNumber"
  Observable<int> reachedProperty;     // "HeightReached": percent of the band, this attempt
  Observable<int> bestProperty;        // "BestHeight": percent, the best attempt before
  Observable<bool> bestShownProperty;  // "BestShown": there is a best to mark

  PlayBarDataContext();
};

class PlayBar : public Component {
 public:
  RectTransform* m_Fill = nullptr;  // non-owning: children of the bar's track
  RectTransform* m_Best = nullptr;

  static void DescribeFields(FieldTable<PlayBar>& t);

 protected:
  void LateUpdate() override;

 private:
  PlayBarDataContext* mModel = nullptr;  // the holder's, on this object
};

struct PlayBarScreen {
  static constexpr const char* ksTemplate = "screens/PlayBar";
  static void RegisterTypes(ComponentRegistry& registry);
};
