#include "geometry/box_tree.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace {

bool IsEmpty(const Aabb& box) {
  return !(box.min.x <= box.max.x) || !(box.min.y <= box.max.y);
}

/// The centre used to sort a box into a half; an empty box sorts as the origin.
Vector2 SortCentre(const Aabb& box) {
  return IsEmpty(box) ? Vector2{} : (box.min + box.max) * 0.5f;
}

Aabb Union(const Aabb& p, const Aabb& q) {
  Aabb u = p;
  if (!IsEmpty(q)) u.Include(q);
  return u;
}

}  // namespace

void BoxTree::Clear() {
  mNodes.clear();
  mParent.clear();
  mLeafOf.clear();
}

void BoxTree::Build(std::span<const Aabb> boxes) {
  Clear();
  if (boxes.empty()) return;
  const size_t n = boxes.size();
  mNodes.reserve(2 * n - 1);
  mParent.reserve(2 * n - 1);
  mLeafOf.assign(n, -1);
  std::vector<int32_t> items(n);
  std::iota(items.begin(), items.end(), 0);
  BuildRange(boxes, items, -1);
}

int32_t BoxTree::BuildRange(std::span<const Aabb> boxes, std::span<int32_t> items, int32_t parent) {
  const auto index = static_cast<int32_t>(mNodes.size());
  mNodes.emplace_back();
  mParent.push_back(parent);
  if (items.size() == 1) {
    const int32_t item = items.front();
    mNodes.back().box = boxes[static_cast<size_t>(item)];
    mNodes.back().item = item;
    mLeafOf[static_cast<size_t>(item)] = index;
    return index;
  }
  // Halve at the median centre along the axis over which the centres spread most; equal
  // centres keep item order, so the same boxes always give the same tree.
  Aabb centres;
  for (int32_t item : items) centres.Include(SortCentre(boxes[static_cast<size_t>(item)]));
  const bool alongX = centres.max.x - centres.min.x >= centres.max.y - centres.min.y;
  const auto key = [&](int32_t item) {
    const Vector2 c = SortCentre(boxes[static_cast<size_t>(item)]);
    return alongX ? c.x : c.y;
  };
  const auto half = static_cast<std::ptrdiff_t>(items.size() / 2);
  std::nth_element(items.begin(), items.begin() + half, items.end(), [&](int32_t p, int32_t q) {
    const float kp = key(p), kq = key(q);
    return kp < kq || (kp == kq && p < q);
  });
  BuildRange(boxes, items.first(static_cast<size_t>(half)), index);
  const int32_t second = BuildRange(boxes, items.subspan(static_cast<size_t>(half)), index);
  // mNodes may have grown: index again rather than keeping a reference.
  Node& node = mNodes[static_cast<size_t>(index)];
  node.second = second;
  node.box =
      Union(mNodes[static_cast<size_t>(index) + 1].box, mNodes[static_cast<size_t>(second)].box);
  return index;
}

void BoxTree::Update(int item, const Aabb& box) {
  assert(item >= 0 && item < itemCount() &&
         "BoxTree::Update of an item the tree was not built with");
  int32_t node = mLeafOf[static_cast<size_t>(item)];
  mNodes[static_cast<size_t>(node)].box = box;
  // Refit upwards; a parent whose box comes out the same ends the walk.
  for (int32_t p = mParent[static_cast<size_t>(node)]; p >= 0;
       p = mParent[static_cast<size_t>(p)]) {
    Node& parent = mNodes[static_cast<size_t>(p)];
    const Aabb refit = Union(mNodes[static_cast<size_t>(p) + 1].box,
                             mNodes[static_cast<size_t>(parent.second)].box);
    if (refit.min == parent.box.min && refit.max == parent.box.max) break;
    parent.box = refit;
  }
}
