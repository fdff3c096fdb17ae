#include "geometry/box_tree.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace {

bool IsEmpty(const Aabb& box) {
  return !(box.min.x <= box.max.x) || !(box.min.y <= box.max.y);
}

/// The centre used to sort a box into a group; an empty box sorts as the origin.
Vector2 SortCentre(const Aabb& box) {
  return IsEmpty(box) ? Vector2{} : (box.min + box.max) * 0.5f;
}

/// Sorts the items into halves at the median centre along the axis over which the centres
/// spread most; equal centres keep item order, so the same boxes always give the same tree.
/// Returns the size of the first half.
size_t Halve(std::span<const Aabb> boxes, std::span<int32_t> items) {
  Aabb centres;
  for (int32_t item : items) centres.Include(SortCentre(boxes[static_cast<size_t>(item)]));
  const bool alongX = centres.max.x - centres.min.x >= centres.max.y - centres.min.y;
  const auto key = [&](int32_t item) {
    const Vector2 c = SortCentre(boxes[static_cast<size_t>(item)]);
    return alongX ? c.x : c.y;
  };
  const size_t half = items.size() / 2;
  std::nth_element(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(half), items.end(),
                   [&](int32_t p, int32_t q) {
                     const float kp = key(p), kq = key(q);
                     return kp < kq || (kp == kq && p < q);
                   });
  return half;
}

}  // namespace

void BoxTree::Clear() {
  mNodes.clear();
  mParentOf.clear();
  mSlotOf.clear();
}

Aabb BoxTree::NodeBounds(const Node& node) {
  Aabb u;
  for (int k = 0; k < kWidth; ++k) {
    const Aabb b = node.Box(k);
    if (!IsEmpty(b)) u.Include(b);
  }
  return u;
}

void BoxTree::Build(std::span<const Aabb> boxes) {
  Clear();
  if (boxes.empty()) return;
  const size_t n = boxes.size();
  mNodes.reserve(n / 2 + 1);
  mParentOf.reserve(n / 2 + 1);
  mSlotOf.assign(n, {});
  std::vector<int32_t> items(n);
  std::iota(items.begin(), items.end(), 0);
  BuildNode(boxes, items, {});
}

int32_t BoxTree::BuildNode(std::span<const Aabb> boxes, std::span<int32_t> items, Slot parent) {
  const auto index = static_cast<int32_t>(mNodes.size());
  mNodes.emplace_back();
  mParentOf.push_back(parent);
  for (int k = 0; k < kWidth; ++k) {
    mNodes.back().SetBox(k, Aabb{});
    mNodes.back().child[k] = kNone;
  }
  // Up to four groups: the halves of the halves.
  std::span<int32_t> groups[kWidth];
  int count = 0;
  if (items.size() <= static_cast<size_t>(kWidth)) {
    for (size_t i = 0; i < items.size(); ++i) groups[count++] = items.subspan(i, 1);
  } else {
    const size_t half = Halve(boxes, items);
    for (std::span<int32_t> h : {items.first(half), items.subspan(half)}) {
      const size_t quarter = Halve(boxes, h);
      groups[count++] = h.first(quarter);
      groups[count++] = h.subspan(quarter);
    }
  }
  for (int k = 0; k < count; ++k) {
    if (groups[k].size() == 1) {
      const int32_t item = groups[k].front();
      mNodes[static_cast<size_t>(index)].SetBox(k, boxes[static_cast<size_t>(item)]);
      mNodes[static_cast<size_t>(index)].child[k] = ~item;
      mSlotOf[static_cast<size_t>(item)] = {index, k};
      continue;
    }
    const int32_t child = BuildNode(boxes, groups[k], {index, k});
    // mNodes may have grown: index again rather than keeping a reference.
    Node& node = mNodes[static_cast<size_t>(index)];
    node.SetBox(k, NodeBounds(mNodes[static_cast<size_t>(child)]));
    node.child[k] = child;
  }
  return index;
}

void BoxTree::Update(int item, const Aabb& box) {
  assert(item >= 0 && item < itemCount() &&
         "BoxTree::Update of an item the tree was not built with");
  Slot at = mSlotOf[static_cast<size_t>(item)];
  mNodes[static_cast<size_t>(at.node)].SetBox(at.slot, box);
  // Refit upwards; a slot whose box comes out the same ends the walk.
  while (at.node != 0) {
    const Aabb refit = NodeBounds(mNodes[static_cast<size_t>(at.node)]);
    at = mParentOf[static_cast<size_t>(at.node)];
    Node& parent = mNodes[static_cast<size_t>(at.node)];
    const Aabb old = parent.Box(at.slot);
    if (refit.min == old.min && refit.max == old.max) break;
    parent.SetBox(at.slot, refit);
  }
}
