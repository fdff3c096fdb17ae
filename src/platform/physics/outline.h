// Collision outlines for Box2D: cleaning (welded, repeated and collinear points dropped),
// convexity, splitting a convex outline into polygons Box2D takes, and ear-clipping
// triangulation of a concave one. Points are world units, counter-clockwise.
#pragma once

#include <box2d/box2d.h>

#include <vector>

using Outline = std::vector<b2Vec2>;

// Outline points closer than this are merged: Box2D needs chain vertices more than
// b2_linearSlop apart and welds polygon corners closer than half of it.
constexpr float kWeldDistance = 1.5f * b2_linearSlop;
// A corner whose turn has a sine below this is dropped as collinear.
constexpr float kCollinearSine = 1e-3f;
// Polygons and triangles with less area than this (world units squared) are degenerate.
constexpr float kMinArea = 1e-6f;

/// Enclosed area (shoelace formula), world units squared: positive when counter-clockwise.
float SignedArea(const Outline& pts);
/// Removes repeated, near-repeated (within kWeldDistance) and collinear points (also spikes
/// that double back), until none is left, treating the outline as closed.
void CleanOutline(Outline& pts);
/// Whether a counter-clockwise outline turns left at every corner.
bool IsConvex(const Outline& pts);
/// Whether Box2D's b2PolygonShape::Set takes these corners as they are, without asserting:
/// 3 to 8 strictly convex counter-clockwise corners, none welded, with area.
bool ValidConvex(const Outline& pts);
/// Ear clipping of a counter-clockwise simple outline into `triangles` (appended). Returns
/// false when it stopped early (the outline crosses itself); the triangles found so far stay.
bool Triangulate(const Outline& pts, std::vector<Outline>& triangles);
/// Splits a convex counter-clockwise outline into fans of at most b2_maxPolygonVertices
/// corners, appended to `pieces`.
void SplitConvex(const Outline& pts, std::vector<Outline>& pieces);
