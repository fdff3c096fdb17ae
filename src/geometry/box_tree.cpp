#include "geometry/box_tree.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <numeric>

namespace {

bool IsEmpty(const Aabb& box) {
  return !(box.min.x <= box.max.x) || !(box.min.y <= box.max.y);
}

/// The centre used to sort a box into a group; an empty box sorts as the origin.
Vector2 SortCentre(const Aabb& box) {
  return IsEmpty(box) ? Vector2{} : (box.min + box.max) * 0.5f;
}

/// Half the perimeter: how likely a line through the region of all boxes meets this one.
float HalfPerimeter(const Aabb& box) {
  return IsEmpty(box) ? 0.0f : (box.max.x - box.min.x) + (box.max.y - box.min.y);
}

/// Splits the items in two along x or y where the two groups' boxes are least likely to be
/// met by a line, weighted by their counts (the surface area heuristic, in 2D by perimeter),
/// and orders them so. Equal centres keep item order, so the same boxes always give the same
/// tree. Returns the size of the first group.
size_t Split(std::span<const Aabb> boxes, std::span<int32_t> items, bool byCount) {
  const size_t n = items.size();
  std::vector<int32_t> order[2] = {{items.begin(), items.end()}, {items.begin(), items.end()}};
  std::vector<Aabb> suffix(n + 1);
  float bestCost = std::numeric_limits<float>::infinity();
  int bestAxis = 0;
  size_t bestSplit = n / 2;
  for (int axis = 0; axis < 2; ++axis) {
    const auto key = [&](int32_t item) {
      const Vector2 c = SortCentre(boxes[static_cast<size_t>(item)]);
      return axis == 0 ? c.x : c.y;
    };
    std::vector<int32_t>& o = order[axis];
    std::sort(o.begin(), o.end(), [&](int32_t p, int32_t q) {
      const float kp = key(p), kq = key(q);
      return kp < kq || (kp == kq && p < q);
    });
    suffix[n] = Aabb{};
    for (size_t i = n; i-- > 0;) {
      suffix[i] = suffix[i + 1];
      const Aabb& b = boxes[static_cast<size_t>(o[i])];
      if (!IsEmpty(b)) suffix[i].Include(b);
    }
    Aabb prefix;
    for (size_t i = 1; i < n; ++i) {
      const Aabb& b = boxes[static_cast<size_t>(o[i - 1])];
      if (!IsEmpty(b)) prefix.Include(b);
      // Deep down, halves by count keep the tree's depth bounded.
      const float cost = byCount ? (i == n / 2 ? HalfPerimeter(prefix) + HalfPerimeter(suffix[i])
                                               : std::numeric_limits<float>::infinity())
                                 : HalfPerimeter(prefix) * static_cast<float>(i) +
                                       HalfPerimeter(suffix[i]) * static_cast<float>(n - i);
      // Equal costs go to the more even split.
      const auto unevenness = [n](size_t k) { return k > n - k ? 2 * k - n : n - 2 * k; };
      if (cost < bestCost || (cost == bestCost && unevenness(i) < unevenness(bestSplit))) {
        bestCost = cost;
        bestAxis = axis;
        bestSplit = i;
      }
    }
  }
  std::copy(order[bestAxis].begin(), order[bestAxis].end(), items.begin());
  return bestSplit;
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
  BuildNode(boxes, items, {}, 0);
}

int32_t BoxTree::BuildNode(std::span<const Aabb> boxes, std::span<int32_t> items, Slot parent,
                           int depth) {
  assert(depth < kMaxDepth && "BoxTree: the build went deeper than a query can follow");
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
    const bool byCount = depth >= kBalancedBelow;
    const size_t half = Split(boxes, items, byCount);
    for (std::span<int32_t> h : {items.first(half), items.subspan(half)}) {
      if (h.size() == 1) {
        groups[count++] = h;
        continue;
      }
      const size_t quarter = Split(boxes, h, byCount);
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
    const int32_t child = BuildNode(boxes, groups[k], {index, k}, depth + 1);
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
