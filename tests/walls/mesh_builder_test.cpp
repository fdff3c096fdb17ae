/*
 * Pins down how vertices and triangles given to a MeshBuilder come out in the Mesh: index order,
 * winding, and which channels are filled. Vertices go in with the triangle or quad, or beforehand
 * through AddVertex, whose returned indices the integer overloads take. CreateMesh then copies out
 * what has been added so far and leaves the builder usable. Normals are read from the builder
 * instead of the mesh.
 */
#include "walls/mesh_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/near.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// The flags stand for normals, colour, uv, uv2, uv3 and uv4, in that order.
MeshBuilder AllChannels() {
  return MeshBuilder(true, true, true, true, true, true);
}

Vertex At(float x, float y) {
  return Vertex(Vector3{x, y, 0.0f});
}

/// Twice the signed area of a stored triangle; negative when it winds clockwise.
float SignedArea(const Mesh& mesh, int triangle) {
  // Drops z, so the sign tells the winding only for triangles lying in a plane of constant z.
  // Indices (0, 2, 1) over (0,0), (1,0), (0,1) give edges (0,1) and (1,0), hence -1.
  const Vector2 a = mesh.vertices[mesh.triangles[triangle * 3 + 0]].xy();
  const Vector2 b = mesh.vertices[mesh.triangles[triangle * 3 + 1]].xy();
  const Vector2 c = mesh.vertices[mesh.triangles[triangle * 3 + 2]].xy();
  return Vector2::Cross(b - a, c - a);
}

}  // namespace

TEST(MeshBuilder, EmptyBuilderGivesEmptyMesh) {
  const Mesh mesh = AllChannels().CreateMesh();
  EXPECT_THAT(mesh.vertices, IsEmpty());
  EXPECT_THAT(mesh.triangles, IsEmpty());
}

TEST(MeshBuilder, TriangleIsStoredFirstThirdSecond) {
  MeshBuilder builder = AllChannels();
  builder.AddTriangle(At(0, 0), At(1, 0), At(0, 1));
  const Mesh mesh = builder.CreateMesh();
  EXPECT_THAT(mesh.triangles, ElementsAre(0, 2, 1));
  // Given counter-clockwise, stored clockwise: the side that faces a viewer looking along +z.
  EXPECT_LT(SignedArea(mesh, 0), 0.0f);
}

// Corners go in as start pair, then end pair. The two triangles share the diagonal between corners
// 1 and 2, and the four vertices are reused, not duplicated.
TEST(MeshBuilder, QuadAlongYIsStoredAsTwoClockwiseTriangles) {
  MeshBuilder builder = AllChannels();
  builder.AddQuad(At(0, 0), At(1, 0), At(0, 1), At(1, 1));
  const Mesh mesh = builder.CreateMesh();
  EXPECT_THAT(mesh.triangles, ElementsAre(0, 2, 1, 2, 3, 1));
  EXPECT_LT(SignedArea(mesh, 0), 0.0f);
  EXPECT_LT(SignedArea(mesh, 1), 0.0f);
}

// The index overloads swap the order just like the vertex ones: (2, 0, 1) is stored as 2, 1, 0,
// and the quad (0, 1, 2, 0) as 0, 2, 1 and 2, 0, 1.
TEST(MeshBuilder, IndexedTrianglesReferToEarlierVertices) {
  MeshBuilder builder = AllChannels();
  EXPECT_EQ(builder.AddVertex(At(0, 0)), 0);
  EXPECT_EQ(builder.AddVertex(At(1, 0)), 1);
  EXPECT_EQ(builder.AddVertex(At(0, 1)), 2);
  builder.AddTriangle(2, 0, 1);
  builder.AddQuad(0, 1, 2, 0);
  EXPECT_THAT(builder.CreateMesh().triangles, ElementsAre(2, 1, 0, 0, 2, 1, 2, 0, 1));
}

// A channel that is switched off stays empty even though the vertex carries a value for it. Colour
// is switched on but not given, and still gets one entry per vertex.
TEST(MeshBuilder, StoresOnlyTheRequestedChannels) {
  MeshBuilder builder(/*hasNormals=*/false, /*hasColor=*/true, /*hasUv=*/false, /*hasUv2=*/true,
                      /*hasUv3=*/false, /*hasUv4=*/true);
  const Vertex v(Vector3{1, 2, 0}, Vector3{0, 0, -1}, Vector2{1, 1}, Vector2{2, 2}, Vector2{3, 3},
                 Vector2{4, 4});
  builder.AddTriangle(v, v, v);
  const Mesh mesh = builder.CreateMesh();
  EXPECT_FALSE(builder.Normals().has_value());
  EXPECT_THAT(mesh.vertices, SizeIs(3));
  EXPECT_THAT(mesh.colors, SizeIs(3));
  EXPECT_THAT(mesh.uvs[0], IsEmpty());
  EXPECT_THAT(mesh.uvs[1], ElementsAre(Vector2{2, 2}, Vector2{2, 2}, Vector2{2, 2}));
  EXPECT_THAT(mesh.uvs[2], IsEmpty());
  EXPECT_THAT(mesh.uvs[3], SizeIs(3));
}

// Each vertex leaves out channels the other one sets. Zeros must fill the gaps: if they were
// skipped, the second vertex's colour would slide to index 0 and belong to the wrong position.
TEST(MeshBuilder, KeepsEveryChannelIndexForIndexWithThePositions) {
  MeshBuilder builder = AllChannels();
  builder.AddVertex(Vertex(Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector2{1, 0}));
  builder.AddVertex(Vertex(Vector3{2, 0, 0}, Color{0.5f, 0, 0, 1}, Vector2{}, Vector2{2, 0},
                           Vector2{}, Vector2{0, 2}));
  const Mesh mesh = builder.CreateMesh();
  ASSERT_TRUE(builder.Normals().has_value());
  EXPECT_THAT(*builder.Normals(), ElementsAre(Vector3{0, 0, 1}, Vector3{}));
  EXPECT_THAT(mesh.colors, ElementsAre(Color{0, 0, 0, 0}, Color{0.5f, 0, 0, 1}));
  EXPECT_THAT(mesh.uvs[0], ElementsAre(Vector2{1, 0}, Vector2{}));
  EXPECT_THAT(mesh.uvs[1], ElementsAre(Vector2{}, Vector2{2, 0}));
  EXPECT_THAT(mesh.uvs[3], ElementsAre(Vector2{}, Vector2{0, 2}));
}

// The second triangle must not show up in the mesh made before it, while a later CreateMesh
// returns both, so creating a mesh does not reset the builder.
TEST(MeshBuilder, MeshDoesNotShareStorageWithTheBuilder) {
  MeshBuilder builder = AllChannels();
  builder.AddTriangle(At(0, 0), At(1, 0), At(0, 1));
  const Mesh first = builder.CreateMesh();
  builder.AddTriangle(At(0, 0), At(1, 0), At(0, 1));
  EXPECT_THAT(first.vertices, SizeIs(3));
  EXPECT_THAT(first.triangles, SizeIs(3));
  EXPECT_THAT(builder.CreateMesh().triangles, SizeIs(6));
}

// Alpha is zero as well, not opaque. The wall tests depend on this, because they tell an arc from
// a straight by the interpolated alpha.
TEST(Vertex, ChannelsNotGivenAreZeroIncludingTheColour) {
  const Vertex arc(Vector3{1, 2, 0}, Vector2{1, 1}, Vector2{2, 2}, Vector2{3, 3}, Vector2{4, 4});
  EXPECT_EQ(arc.color, (Color{0, 0, 0, 0}));
  EXPECT_EQ(arc.normal, Vector3{});
  const Vertex bare(Vector3{1, 2, 3});
  EXPECT_EQ(bare.color, (Color{0, 0, 0, 0}));
  EXPECT_EQ(bare.uv4, Vector2{});
}
