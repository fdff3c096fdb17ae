/*
 * Passes a piece's change on to the Wall on its direct parent, at once through MarkUpdated or in
 * the next per-frame step, and counts the outline edges a piece costs.
 */
#include "walls/wall_part.h"

#include "platform/scene/fields.h"
#include "walls/wall.h"
#include "walls/wall_builder.h"

void WallPart::MarkUpdated() {
  mUpdated = true;
  Step();
}

void WallPart::Step() {
  if (!mUpdated) return;
  if (GameObject* parent = gameObject()->parent()) {
    if (auto* wall = parent->GetComponent<Wall>()) {
      // Set before the call, so that UpdateMesh finds the rebuild requested.
      wall->meshNeedsUpdate = true;
      wall->UpdateMesh();
    }
  }
  mUpdated = false;
}

int WallPart::OutlineEdges(const WallPart& part) {
  if (!part.curve) return 2;
  // 45 degrees: 3 chords, 6 edges; 46 degrees: 4 chords, 8 edges.
  return 2 * WallBuilder::ChordsOfArc(part.degrees);  // the inner and the outer edge
}

void WallPart::DescribeFields(FieldTable<WallPart>& t) {
  t.Add("curve", &WallPart::curve)
      .Add("degrees", &WallPart::degrees)
      .Range(-360, 360)
      .Add("length", &WallPart::length)
      .Range(0, 1e5)
      .Add("radius", &WallPart::radius)
      .Range(0, 1e5)
      .Shapes(&WallPart::OutlineEdges);
}
