/*
 * Removes the goal from play, leaving an optional spark effect in its place.
 */
#include "gameplay/goal.h"

#include "platform/engine.h"
#include "platform/scene/fields.h"

void Goal::Hide() {
  GameObject* object = gameObject();
  // An inactive parent counts too, and repeated calls leave only one effect.
  if (!object->activeInHierarchy()) return;
  if (m_Sparks)
    object->engine().Instantiate(*m_Sparks, transform().position(), transform().rotation());
  object->SetActive(false);
}

void Goal::DescribeFields(FieldTable<Goal>& t) {
  t.Add("m_Sparks", &Goal::m_Sparks).Spawns([](const Goal& g, std::vector<Spawn>& out) {
    if (g.m_Sparks) out.push_back({g.m_Sparks.get(), nullptr, 1});  // when the ball reaches it
  });
}
