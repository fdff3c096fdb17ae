// A bounding-volume tree over a fixed set of axis-aligned boxes, for finding the few boxes a
// short segment may touch among many.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/aabb.h"

/// A static tree over items 0..n-1, each with a box, built once and stored flat in depth-first
/// order (a node's first child follows it), so that a query walks memory forwards. An item's
/// box may change afterwards (Update): the tree keeps its shape and refits the boxes above it,
/// which stays correct whatever the change and stays fast while items move little relative to
/// each other. An empty box (the default Aabb) is never touched; it marks an item that is gone.
class BoxTree {
 public:
  /// Rebuilds the tree over `boxes`; item i has boxes[i]. Allocates; the queries do not.
  void Build(std::span<const Aabb> boxes);
  /// Drops every item.
  void Clear();

  int itemCount() const { return static_cast<int>(mLeafOf.size()); }
  /// The box of every item together; empty without items.
  Aabb bounds() const { return mNodes.empty() ? Aabb{} : mNodes.front().box; }
  const Aabb& box(int item) const {
    return mNodes[static_cast<size_t>(mLeafOf[static_cast<size_t>(item)])].box;
  }

  /// Gives `item` a new box and refits the boxes of the nodes above it.
  void Update(int item, const Aabb& box);

  /// Calls visit(item) for every item whose box, grown by `grow` on every side, the segment
  /// a -> b may touch (SegmentMayTouch: never misses a touching segment, may report a few
  /// that only come close). Items come in tree order, not in item order.
  template <class Visit>
  void Query(Vector2 a, Vector2 b, float grow, Visit&& visit) const;

 private:
  struct Node {
    Aabb box;
    int32_t second = -1;  // internal nodes: index of the second child (the first is next)
    int32_t item = -1;    // leaves: the item; -1 for internal nodes
  };
  static constexpr int kMaxDepth = 64;

  int32_t BuildRange(std::span<const Aabb> boxes, std::span<int32_t> items, int32_t parent);

  std::vector<Node> mNodes;
  std::vector<int32_t> mParent;  // per node; -1 for the root
  std::vector<int32_t> mLeafOf;  // per item: its leaf node
};

template <class Visit>
void BoxTree::Query(Vector2 a, Vector2 b, float grow, Visit&& visit) const {
  if (mNodes.empty()) return;
  // Depth-first; a build by halves is at most about log2(n) + 1 deep, far below kMaxDepth.
  int32_t stack[kMaxDepth];
  int depth = 0;
  int32_t node = 0;
  for (;;) {
    const Node& n = mNodes[static_cast<size_t>(node)];
    if (SegmentMayTouch(a, b, n.box.Grown(grow))) {
      if (n.item >= 0) {
        visit(static_cast<int>(n.item));
      } else {
        stack[depth++] = n.second;
        ++node;
        continue;
      }
    }
    if (depth == 0) return;
    node = stack[--depth];
  }
}
