// Draws a UI draw list with OpenGL ES 3.0 through the "ui" program (assets/shaders/ui.glsl):
// one draw call per batch, the font atlas and pictures uploaded as textures on first use.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/backends/gl/gl.h"
#include "platform/core/math.h"
#include "platform/ui/draw_list.h"

class FontAtlas;
class GlProgram;

class GlUiDrawer {
 public:
  GlUiDrawer() = default;
  ~GlUiDrawer();  // needs the GL context that was current while drawing
  GlUiDrawer(const GlUiDrawer&) = delete;
  GlUiDrawer& operator=(const GlUiDrawer&) = delete;

  /// Draws `list` (screen pixels) through `viewProj`. Blending must be set by the caller.
  /// Returns the number of draw calls.
  int Draw(const UiDrawList& list, const GlProgram& program, const Matrix4x4& viewProj, int frame);

 private:
  struct PictureTexture {
    GLuint texture = 0;
    int lastUsed = 0;  // frame
  };
  void Bind(const struct UiBatch& batch, int frame);
  void PrunePictures(int frame);

  GLuint mVao = 0, mVbo = 0, mIbo = 0;
  size_t mVertexCapacity = 0;  // vertices the buffer holds
  size_t mQuadCapacity = 0;    // quads the index buffer covers
  std::vector<uint32_t> mIndices;
  std::vector<UiVertex> mUploaded;  // what the vertex buffer holds
  GLuint mFontTexture = 0;
  const FontAtlas* mFont = nullptr;
  std::unordered_map<uint64_t, PictureTexture> mPictures;  // by Picture::id
  GLint mTextureUniform = -2;                              // looked up on first draw
};
