// HouseAdvertScreen: the full-screen picture of the house test advert. While the advert
// service shows an advert, the screen's panel is shown on top of everything else; the tap (or
// key) that closes the advert is taken by the input step before any screen or the ball sees it.
#pragma once

#include "platform/core/object.h"

template <class T>
class FieldTable;

class HouseAdvertScreen : public Component {
 public:
  static void DescribeFields(FieldTable<HouseAdvertScreen>& t);

  /// The advert's picture: a child object shown while an advert is on screen. Not owned.
  GameObject* m_Panel = nullptr;

 protected:
  void Awake() override { Follow(); }
  /// After every update, so an advert shown or closed during the frame is drawn that frame.
  void LateUpdate() override { Follow(); }

 private:
  void Follow();
};
