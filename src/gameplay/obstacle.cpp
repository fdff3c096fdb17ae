/*
 * Shows or hides an obstacle: OnEnable picks the starting state, Update can only turn it on, and
 * both end in ApplyVisibility, so flag, sprite and children agree.
 */
#include "gameplay/obstacle.h"

#include "gameplay/player.h"
#include "platform/render/render.h"
#include "platform/scene/fields.h"

void Obstacle::DescribeFields(FieldTable<Obstacle>& t) {
  t.Add("revealDistance", &Obstacle::revealDistance).Range(-1e5, 1e5);
}

void Obstacle::SetShow(bool show) {
  mShow = show;
  ApplyVisibility();
}

void Obstacle::OnEnable() {
  mShow = !(revealDistance > 0.0f);
  ApplyVisibility();
}

void Obstacle::Update() {
  if (mShow) return;
  const Player* ball = Player::Active();
  // An obstacle at y 10 with a distance of 4 appears once the ball passes 6.
  if (ball && transform().position().y < ball->transform().position().y + revealDistance)
    SetShow(true);
}

void Obstacle::ApplyVisibility() {
  if (auto* sprite = GetComponent<SpriteRenderer>()) sprite->SetEnabled(mShow);
  GameObject* self = gameObject();
  for (int i = 0; i < self->childCount(); ++i) self->GetChild(i)->SetActive(mShow);
}
