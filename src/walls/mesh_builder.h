// Collects vertices and triangles and turns them into an engine mesh in one step.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"
#include "walls/vertex.h"

/// Grows a vertex and index list for one mesh. Only the attribute channels requested at
/// construction are stored; the others have no list at all and are left unset on the mesh.
/// Every stored channel has exactly one entry per vertex. There is no removal or reset: a
/// builder is filled once, read by CreateMesh and dropped.
///
/// Winding: AddTriangle stores its corners as first, third, second, so a triangle given
/// counter-clockwise (x right, y up) is stored clockwise, the side the renderer draws when
/// looking along +z.
class MeshBuilder {
 public:
  MeshBuilder(bool hasNormals, bool hasColor, bool hasUv, bool hasUv2, bool hasUv3, bool hasUv4);

  /// Appends the vertex's position and each requested channel. Returns its index, the number
  /// of vertices before the call.
  int AddVertex(const Vertex& v);

  /// Stores the indices in the order i1, i3, i2. Indices are not checked.
  void AddTriangle(int i1, int i2, int i3);
  /// Two triangles over the corners of a unit square: first digit across (0 left, 1 right),
  /// second along (0 near, 1 far). Stores (i00, i01, i10) and (i01, i11, i10).
  void AddQuad(int i00, int i10, int i01, int i11);

  /// Adds the three vertices in the order given, then the triangle over them.
  void AddTriangle(const Vertex& v1, const Vertex& v2, const Vertex& v3);
  /// Adds the four vertices in the order v00, v10, v01, v11, then the quad over them.
  void AddQuad(const Vertex& v00, const Vertex& v10, const Vertex& v01, const Vertex& v11);

  /// A new mesh holding copies of the positions, of every requested channel and of the
  /// triangle list. The engine mesh has no normal channel, so normals stay in the builder.
  /// The builder is left unchanged.
  Mesh CreateMesh() const;

  /// The stored normals, or none when they were not requested.
  const std::optional<std::vector<Vector3>>& Normals() const { return mNormals; }

 private:
  std::optional<std::vector<Color>> mColor;
  std::optional<std::vector<Vector3>> mNormals;
  std::vector<int> mTriangles;
  std::optional<std::vector<Vector2>> mUv;
  std::optional<std::vector<Vector2>> mUv2;
  std::optional<std::vector<Vector2>> mUv3;
  std::optional<std::vector<Vector2>> mUv4;
  std::vector<Vector3> mVertices;
};
