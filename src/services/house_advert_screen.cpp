/*
 * Copies the advert service's showing state to the panel.
 */
#include "services/house_advert_screen.h"

#include "platform/scene/loader.h"
#include "services/ad_provider.h"

void HouseAdvertScreen::DescribeFields(FieldTable<HouseAdvertScreen>& t) {
  t.Add("m_Panel", &HouseAdvertScreen::m_Panel);
}

void HouseAdvertScreen::Follow() {
  const bool showing = AdProvider::IsShowingAd();
  // SetActive runs only when the two differ, not on every frame.
  if (m_Panel && m_Panel->activeSelf() != showing) m_Panel->SetActive(showing);
}
