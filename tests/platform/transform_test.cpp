#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/engine.h"
#include "support/temp_dir.h"

namespace {

/// The world matrix worked out from scratch: each local matrix, left-multiplied by each parent's
/// in turn (the order every kept matrix must reproduce bit for bit).
Matrix4x4 FromScratch(const GameObject& o) {
  const auto local = [](const Transform& t) {
    return Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  };
  Matrix4x4 m = local(o.transform());
  for (const GameObject* p = o.parent(); p; p = p->parent()) m = local(p->transform()) * m;
  return m;
}

bool SameBits(const Matrix4x4& a, const Matrix4x4& b) {
  return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

/// Counts what a transform's listener hears.
struct CountingListener : TransformListener {
  virtual ~CountingListener() = default;
  void OnWorldPlacementChanged(Transform&) override { ++told; }
  int told = 0;
};

class TransformCache : public ::testing::Test {
 public:
  TransformCache() : engine(EngineConfig{dir.path(), {}, {}}) {
    root = engine.CreateObject("root");
    mid = engine.CreateObject("mid", root);
    leaf = engine.CreateObject("leaf", mid);
    other = engine.CreateObject("other");
    root->transform().SetLocalPosition({1, 2, 0});
    mid->transform().SetLocalRotation(30);
    leaf->transform().SetLocalPosition({0.5f, -0.25f, 0});
    other->transform().SetLocalRotation(-70);
    other->transform().SetLocalScale({-1, 2, 1});
  }

  /// Every kept value of `o` equals the one worked out from scratch, bit for bit.
  static void ExpectKeptValuesFresh(const GameObject& o) {
    SCOPED_TRACE(o.name());
    const Transform& t = o.transform();
    const Matrix4x4 world = FromScratch(o);
    EXPECT_TRUE(SameBits(t.worldMatrix(), world));
    EXPECT_TRUE(SameBits(t.worldToLocalMatrix(), world.Inverse()));
    EXPECT_TRUE(SameBits(t.localMatrix(),
                         Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale())));
    const float det = world.At(0, 0) * world.At(1, 1) - world.At(0, 1) * world.At(1, 0);
    const float sign = det < 0.0f ? -1.0f : 1.0f;
    EXPECT_EQ(t.rotation(), std::atan2(sign * world.At(1, 0), sign * world.At(0, 0)) * kRad2Deg);
    EXPECT_EQ(t.position(), world.GetTranslation());
  }

  TempDir dir;
  Engine engine;
  GameObject* root = nullptr;
  GameObject* mid = nullptr;
  GameObject* leaf = nullptr;
  GameObject* other = nullptr;
};

struct Change {
  std::string name;
  std::function<void(TransformCache&)> apply;
};

std::vector<Change> Changes() {
  return {
      {"leaf local position",
       [](auto& f) {
         f.leaf->transform().SetLocalPosition({2, 1, 0});
       }},
      {"mid rotation", [](auto& f) { f.mid->transform().SetLocalRotation(-45); }},
      {"root mirrored",
       [](auto& f) {
         f.root->transform().SetLocalScale({-1, 1, 1});
       }},
      {"root world position",
       [](auto& f) {
         f.root->transform().SetPosition({-3, 4, 1});
       }},
      {"leaf world rotation", [](auto& f) { f.leaf->transform().SetRotation(100); }},
      {"leaf world position",
       [](auto& f) {
         f.leaf->transform().SetPosition({0.1f, 0.2f, 0});
       }},
      {"mid to other, world kept", [](auto& f) { f.mid->SetParent(f.other, true); }},
      {"other rotation", [](auto& f) { f.other->transform().SetLocalRotation(12); }},
      {"mid to root, local kept", [](auto& f) { f.mid->SetParent(f.root, false); }},
      {"root rotation", [](auto& f) { f.root->transform().SetLocalRotation(200); }},
      {"leaf from a world matrix",
       [](auto& f) {
         f.leaf->transform().SetFromWorldMatrix(Matrix4x4::TRS({1, 1, 0}, 33, {1, -1, 1}));
       }},
      {"root moved again",
       [](auto& f) {
         f.root->transform().SetLocalPosition({5, 5, 0});
       }},
  };
}

}  // namespace

// Kept matrices must follow every change above them, whether or not anything read them between
// changes: read everything after each change, only the leaf after some, or nothing for a while.
TEST_F(TransformCache, KeptValuesFollowChangesHereAndAbove) {
  const std::vector<Change> changes = Changes();
  for (const int readEvery : {1, 2, 3}) {
    for (size_t i = 0; i < changes.size(); ++i) {
      SCOPED_TRACE("after \"" + changes[i].name + "\", reading every " + std::to_string(readEvery));
      changes[i].apply(*this);
      if (i % static_cast<size_t>(readEvery) != 0) continue;
      ExpectKeptValuesFresh(*leaf);
      if (readEvery == 1)
        for (const GameObject* o : {root, mid, other}) ExpectKeptValuesFresh(*o);
    }
    for (const GameObject* o : {root, mid, leaf, other}) ExpectKeptValuesFresh(*o);
  }
}

// The version and the listener are what walls and physics rely on to skip work: any change of
// the world placement must show in both, an unchanged value in neither.
TEST_F(TransformCache, VersionsAndListenersSeeEveryWorldChange) {
  CountingListener heard;
  Transform& t = leaf->transform();
  t.AddListener(&heard);
  (void)t.worldMatrix();

  // The value already held, bit for bit, is no change.
  uint32_t version = t.worldVersion();
  t.SetLocalPosition(t.localPosition());
  root->transform().SetLocalRotation(root->transform().localRotation());
  EXPECT_EQ(t.worldVersion(), version);
  EXPECT_EQ(heard.told, 0);
  // -0 and +0 have different bits, and may round differently downstream.
  t.SetLocalRotation(-0.0f);
  EXPECT_NE(t.worldVersion(), version);
  EXPECT_EQ(heard.told, 1);

  // A change two levels up reaches the leaf, also when nothing read it since the last one.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    (void)t.worldMatrix();
    version = t.worldVersion();
    const int told = heard.told;
    root->transform().SetLocalPosition({static_cast<float>(round), 0, 0});
    EXPECT_NE(t.worldVersion(), version);
    EXPECT_EQ(heard.told, told + 1);
    root->transform().SetLocalPosition({static_cast<float>(round), 7, 0});
    mid->transform().SetLocalScale({1, static_cast<float>(round + 2), 1});
    EXPECT_NE(t.worldVersion(), version);
    ExpectKeptValuesFresh(*leaf);
  }

  // Reparenting is a change of placement too.
  (void)t.worldMatrix();
  version = t.worldVersion();
  leaf->SetParent(other, false);
  EXPECT_NE(t.worldVersion(), version);
  ExpectKeptValuesFresh(*leaf);

  // Every listener hears each change; one removed hears no more, the others still do.
  CountingListener second;
  t.AddListener(&second);
  t.AddListener(&second);  // listening already: not added twice
  (void)t.worldMatrix();
  const int told = heard.told;
  t.SetLocalPosition({3, 4, 5});
  EXPECT_EQ(heard.told, told + 1);
  EXPECT_EQ(second.told, 1);
  t.RemoveListener(&heard);
  (void)t.worldMatrix();
  t.SetLocalPosition({3, 4, 6});
  EXPECT_EQ(heard.told, told + 1);
  EXPECT_EQ(second.told, 2);
  t.RemoveListener(&second);
}
