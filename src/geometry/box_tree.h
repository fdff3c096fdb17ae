// A bounding-volume tree over a fixed set of axis-aligned boxes, for finding the few boxes a
// short segment may touch among many.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/aabb.h"

/// A static tree over items 0..n-1, each with a box. Every node holds the boxes of up to four
/// children (inner nodes or items) side by side, so that one visit reads one node, and the nodes
/// are stored flat in depth-first order. An item's box may change afterwards (Update): the
/// tree keeps its shape and refits the boxes above it, which stays correct whatever the change
/// and stays fast while items move little relative to each other. An empty box (the default
/// Aabb) is never touched; it marks an item that is gone.
class BoxTree {
 public:
  /// Rebuilds the tree over `boxes`; item i has boxes[i]. Allocates; the queries do not.
  void Build(std::span<const Aabb> boxes);
  /// Drops every item.
  void Clear();

  int itemCount() const { return static_cast<int>(mSlotOf.size()); }
  /// The box of every item together; empty without items.
  Aabb bounds() const { return mNodes.empty() ? Aabb{} : NodeBounds(mNodes.front()); }
  Aabb box(int item) const {
    const Slot s = mSlotOf[static_cast<size_t>(item)];
    return mNodes[static_cast<size_t>(s.node)].Box(s.slot);
  }

  /// Gives `item` a new box and refits the boxes of the nodes above it.
  void Update(int item, const Aabb& box);

  /// Calls visit(item) for every item whose box the swept segment may touch
  /// (SweptSegment::MayTouch), in tree order, not in item order.
  template <class Visit>
  void Query(const SweptSegment& segment, Visit&& visit) const;
  template <class Visit>
  void Query(Vector2 a, Vector2 b, float grow, Visit&& visit) const {
    Query(SweptSegment(a, b, grow), visit);
  }

 private:
  static constexpr int kWidth = 4;
  // Nodes deeper than this cannot occur: the build splits where the boxes fall best down to
  // depth kBalancedBelow and by count below it, which ends within log4(n) + 1 more levels.
  static constexpr int kBalancedBelow = 24;
  static constexpr int kMaxDepth = 48;

  // Four floats, or four comparison results (0 or -1), side by side: one instruction each
  // where the processor has vectors.
  using Floats = float __attribute__((vector_size(16)));
  using Lanes = int32_t __attribute__((vector_size(16)));
  struct Node {
    Floats minX;
    Floats minY;
    Floats maxX;
    Floats maxY;
    // Per child: an inner node's index (> 0), an item as ~item (< 0), or kNone.
    int32_t child[kWidth];

    Aabb Box(int slot) const { return {{minX[slot], minY[slot]}, {maxX[slot], maxY[slot]}}; }
    void SetBox(int slot, const Aabb& box) {
      minX[slot] = box.min.x;
      minY[slot] = box.min.y;
      maxX[slot] = box.max.x;
      maxY[slot] = box.max.y;
    }
  };
  static constexpr int32_t kNone = 0;  // the root is never anyone's child
  struct Slot {
    int32_t node = 0;
    int32_t slot = 0;
  };

  static Aabb NodeBounds(const Node& node);
  int32_t BuildNode(std::span<const Aabb> boxes, std::span<int32_t> items, Slot parent, int depth);

  std::vector<Node> mNodes;
  std::vector<Slot> mParentOf;  // per node: the slot that holds it; the root's is unused
  std::vector<Slot> mSlotOf;    // per item: the slot that holds it
};

template <class Visit>
void BoxTree::Query(const SweptSegment& segment, Visit&& visit) const {
  if (mNodes.empty()) return;
  const Floats loX = Floats{} + segment.lo.x, loY = Floats{} + segment.lo.y;
  const Floats hiX = Floats{} + segment.hi.x, hiY = Floats{} + segment.hi.y;
  int32_t stack[kMaxDepth * (kWidth - 1) + 1];
  int depth = 0;
  stack[depth++] = 0;
  while (depth > 0) {
    const Node& n = mNodes[static_cast<size_t>(stack[--depth])];
    // The four overlaps at once, without branches; empty slots never overlap. Inner nodes
    // need no more: items get the exact test.
    const Lanes overlap = (n.maxX >= loX) & (n.minX <= hiX) & (n.maxY >= loY) & (n.minY <= hiY);
    unsigned mask = 0;
    for (int k = 0; k < kWidth; ++k) mask |= static_cast<unsigned>(overlap[k] & 1) << k;
    for (; mask != 0; mask &= mask - 1) {
      const int k = __builtin_ctz(mask);
      const int32_t c = n.child[k];
      if (c > 0)
        stack[depth++] = c;
      else if (segment.MayTouch(n.Box(k)))
        visit(static_cast<int>(~c));
    }
  }
}
