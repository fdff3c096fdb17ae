#include "gameplay/death_piece.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

void DeathPiece::Update() {
  // Below the still shapes a falling piece meets only other falling pieces, and those keep it
  // falling: with gravity pulling down and drag only slowing it, it never rises again.
  Engine& engine = gameObject()->engine();
  if (!mFloorKnown) {
    mFloorY = engine.physics().LowestStillSolidY();
    mFloorKnown = true;
  }
  const auto* body = GetComponent<Rigidbody2D>();
  const Camera* camera = Camera::main();
  if (!body || !camera || engine.physics().gravity.y >= 0.0f || body->gravityScale <= 0.0f ||
      body->velocity().y > 0.0f || gameObject()->parent())
    return;
  const Transform& t = transform();
  const Vector3 scale = t.localScale();
  // Twice the scale: more than the sprite's and the collider's extent from the centre.
  const float size = 2.0f * std::max(std::fabs(scale.x), std::fabs(scale.y));
  const float top = t.position().y + size;
  const float viewBottom = camera->transform().position().y - camera->orthographicSize;
  if (top + kMargin < viewBottom && top + kMargin < mFloorY) engine.Destroy(gameObject());
}
