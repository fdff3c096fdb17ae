/*
 * Gathers vertex attributes into parallel lists and corner indices into one flat list, then copies
 * both into a mesh. The overloads taking vertices append them first and hand the returned indices
 * to the index overloads, so the winding is settled in a single place.
 */
#include "walls/mesh_builder.h"

namespace {

template <typename T>
std::optional<std::vector<T>> ChannelIf(bool requested) {
  // An empty list that is present differs from nullopt: appending and copying test for presence,
  // not size.
  return requested ? std::optional<std::vector<T>>(std::in_place) : std::nullopt;
}

template <typename T>
void AppendIfPresent(std::optional<std::vector<T>>& channel, const T& value) {
  if (channel) channel->push_back(value);
}

}  // namespace

MeshBuilder::MeshBuilder(bool hasNormals, bool hasColor, bool hasUv, bool hasUv2, bool hasUv3,
                         bool hasUv4)
    : mColor(ChannelIf<Color>(hasColor)),
      mNormals(ChannelIf<Vector3>(hasNormals)),
      mUv(ChannelIf<Vector2>(hasUv)),
      mUv2(ChannelIf<Vector2>(hasUv2)),
      mUv3(ChannelIf<Vector2>(hasUv3)),
      mUv4(ChannelIf<Vector2>(hasUv4)) {}

int MeshBuilder::AddVertex(const Vertex& v) {
  const int index = static_cast<int>(mVertices.size());
  mVertices.push_back(v.position);
  AppendIfPresent(mNormals, v.normal);
  AppendIfPresent(mColor, v.color);
  AppendIfPresent(mUv, v.uv);
  AppendIfPresent(mUv2, v.uv2);
  AppendIfPresent(mUv3, v.uv3);
  AppendIfPresent(mUv4, v.uv4);
  return index;
}

void MeshBuilder::AddTriangle(int i1, int i2, int i3) {
  mTriangles.push_back(i1);
  mTriangles.push_back(i3);
  mTriangles.push_back(i2);
}

void MeshBuilder::AddQuad(int i00, int i10, int i01, int i11) {
  // The two triangles share the diagonal from i10 to i01. Corners 0, 1, 2, 3 are stored as 0, 2, 1
  // and then 2, 3, 1.
  AddTriangle(i00, i10, i01);
  AddTriangle(i01, i10, i11);
}

void MeshBuilder::AddTriangle(const Vertex& v1, const Vertex& v2, const Vertex& v3) {
  // Separate statements fix the numbering; as arguments of one call, the three appends could run
  // in any order.
  const int i1 = AddVertex(v1);
  const int i2 = AddVertex(v2);
  const int i3 = AddVertex(v3);
  AddTriangle(i1, i2, i3);
}

void MeshBuilder::AddQuad(const Vertex& v00, const Vertex& v10, const Vertex& v01,
                          const Vertex& v11) {
  const int i00 = AddVertex(v00);
  const int i10 = AddVertex(v10);
  const int i01 = AddVertex(v01);
  const int i11 = AddVertex(v11);
  AddQuad(i00, i10, i01, i11);
}

Mesh MeshBuilder::CreateMesh() const {
  Mesh mesh;
  mesh.vertices = mVertices;
  if (mColor) mesh.colors = *mColor;
  // The order here ties mUv to channel 0 and mUv4 to channel 3.
  const std::optional<std::vector<Vector2>>* uvs[Mesh::kUvChannels] = {&mUv, &mUv2, &mUv3, &mUv4};
  for (int channel = 0; channel < Mesh::kUvChannels; ++channel) {
    if (*uvs[channel]) mesh.uvs[channel] = **uvs[channel];
  }
  mesh.triangles = mTriangles;
  mesh.MarkChanged();
  return mesh;
}
