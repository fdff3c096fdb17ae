/*
 * Turns a list of UI quads into indexed triangle draws, keeping its GL buffers and textures
 * between calls. Draw builds the vertex array on first use, refreshes the buffers where needed,
 * then has Bind select a texture before each batch is drawn. Textures are made the first time a
 * batch asks for them, and those of pictures are dropped after long disuse. The GL context must be
 * current and the vertices must come four to a quad.
 */
#include "platform/backends/gl/gl_ui_drawer.h"

#include <cstring>

#include "platform/backends/gl/gl_program.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/font.h"
#include "platform/ui/picture.h"

namespace {
GLuint MakeTexture(GLint format, GLenum channels, int width, int height, const void* pixels) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Rows are tightly packed, while GL assumes 4-byte alignment by default: a one-channel row 5
  // pixels wide would be read as 8 bytes and skew the image.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, channels, GL_UNSIGNED_BYTE, pixels);
  // The default minifying filter needs mipmaps; with none uploaded, the texture would be
  // incomplete without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}
}  // namespace

GlUiDrawer::~GlUiDrawer() {
  // A drawer that never drew holds only zeros and an empty map, so it makes no GL calls here.
  if (mVao) glDeleteVertexArrays(1, &mVao);
  if (mVbo) glDeleteBuffers(1, &mVbo);
  if (mIbo) glDeleteBuffers(1, &mIbo);
  if (mFontTexture) glDeleteTextures(1, &mFontTexture);
  for (auto& [id, p] : mPictures) glDeleteTextures(1, &p.texture);
}

int GlUiDrawer::Draw(const UiDrawList& list, const GlProgram& program, const Matrix4x4& viewProj,
                     int frame) {
  if (list.quadCount() == 0) return 0;
  if (!mVao) {
    glGenVertexArrays(1, &mVao);
    glGenBuffers(1, &mVbo);
    glGenBuffers(1, &mIbo);
    glBindVertexArray(mVao);
    glBindBuffer(GL_ARRAY_BUFFER, mVbo);
    constexpr GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(kAttribColor);
    glVertexAttribPointer(kAttribColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(kAttribUv);
    glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(kAttribUv2);
    glVertexAttribPointer(kAttribUv2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, fill)));
    glEnableVertexAttribArray(kAttribUv3);
    glVertexAttribPointer(kAttribUv3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, halfSize)));
    glEnableVertexAttribArray(kAttribUv4);
    glVertexAttribPointer(kAttribUv4, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, outline)));
    // The vertex array records this binding, so binding mVao later brings mIbo back with it. The
    // GL_ARRAY_BUFFER binding is not recorded, hence the separate bind before each upload.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIbo);
  }
  glBindVertexArray(mVao);

  // Vertices go up when they differ from the last upload (a screen at rest sends nothing: an
  // upload makes a software driver wait for its rasteriser); the index buffer only grows.
  const auto& vertices = list.vertices();
  const size_t bytes = vertices.size() * sizeof(UiVertex);
  glBindBuffer(GL_ARRAY_BUFFER, mVbo);
  if (vertices.size() > mVertexCapacity) {
    // Doubling leaves room to grow: 400 vertices reserve 800, so a later 600 fit without new
    // storage.
    mVertexCapacity = vertices.size() * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mVertexCapacity * sizeof(UiVertex)),
                 nullptr, GL_STREAM_DRAW);
    // The new storage has undefined contents, so the copy is emptied to force the upload below.
    mUploaded.clear();
  }
  // Sizes are compared first, which keeps memcmp from reading past a shorter copy.
  if (mUploaded.size() != vertices.size() ||
      std::memcmp(mUploaded.data(), vertices.data(), bytes) != 0) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    mUploaded.assign(vertices.begin(), vertices.end());
  }
  // Indices depend only on a quad's position in the list, so they stay valid whatever the vertices
  // hold.
  if (list.quadCount() > mQuadCapacity) {
    mQuadCapacity = static_cast<size_t>(list.quadCount()) * 2;
    mIndices.clear();
    for (uint32_t q = 0; q < mQuadCapacity; ++q) {
      const uint32_t b = q * 4;  // corners: lower left, lower right, upper left, upper right
      // Quad 1 starts at vertex 4 and gives 4, 5, 6 and 6, 5, 7: two triangles sharing a diagonal,
      // wound the same way.
      mIndices.insert(mIndices.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mIndices.size() * sizeof(uint32_t)), mIndices.data(),
                 GL_STATIC_DRAW);
  }

  glUseProgram(program.id());
  if (program.viewProj >= 0) glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, viewProj.m);
  // -2 means not looked up yet; GL itself answers -1 for a missing uniform, so even that result is
  // kept and not asked for again.
  if (mTextureUniform == -2) mTextureUniform = glGetUniformLocation(program.id(), "u_Texture");
  if (mTextureUniform >= 0) glUniform1i(mTextureUniform, 0);
  glActiveTexture(GL_TEXTURE0);
  int calls = 0;
  for (const UiBatch& batch : list.batches()) {
    Bind(batch, frame);
    // Six indices of 4 bytes per quad: a batch of 2 quads from quad 3 draws 12 indices from byte
    // 72.
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<size_t>(batch.firstQuad) * 6 * sizeof(uint32_t)));
    ++calls;
  }
  if (frame % 120 == 0) PrunePictures(frame);
  return calls;
}

void GlUiDrawer::Bind(const UiBatch& batch, int frame) {
  if (batch.font) {
    const FontAtlas* font = FontAtlas::Default();
    if (font && font != mFont) {
      if (mFontTexture) glDeleteTextures(1, &mFontTexture);
      mFontTexture =
          MakeTexture(GL_R8, GL_RED, font->width(), font->height(), font->pixels().data());
      mFont = font;
    }
    glBindTexture(GL_TEXTURE_2D, mFontTexture);
  } else if (batch.picture) {
    // A new id gets an entry with texture 0, which triggers the upload; after that the pixels are
    // not read again while the entry lives.
    PictureTexture& t = mPictures[batch.picture->id];
    if (!t.texture)
      t.texture = MakeTexture(GL_RGBA8, GL_RGBA, batch.picture->width, batch.picture->height,
                              batch.picture->rgba.data());
    t.lastUsed = frame;
    glBindTexture(GL_TEXTURE_2D, t.texture);
  }
}

// Frees the textures of pictures not drawn for a while (their images are likely gone).
void GlUiDrawer::PrunePictures(int frame) {
  for (auto it = mPictures.begin(); it != mPictures.end();) {
    // A picture last drawn in frame 100 is kept at frame 700, exactly 600 later, and freed by a
    // check at 720. If it is drawn again, Bind uploads it anew.
    if (frame - it->second.lastUsed > 600) {
      glDeleteTextures(1, &it->second.texture);
      it = mPictures.erase(it);
    } else {
      ++it;
    }
  }
}
