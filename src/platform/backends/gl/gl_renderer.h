// Draws a frame with OpenGL ES 3.0 in two passes: the world seen through Camera::main(), then
// the screen-space renderers on top in pixels; meshes, procedural sprites and trails through
// the shaders of assets/shaders/, back to front. It draws into its own
// framebuffer so the last picture can still be read back after the window has shown it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/backends/gl/gl.h"
#include "platform/backends/gl/gl_program.h"
#include "platform/backends/gl/gl_ui_drawer.h"
#include "platform/render/draw_context.h"
#include "platform/render/render_queue.h"
#include "platform/ui/draw_list.h"

class Log;
class Material;
class Mesh;
struct DrawItem;

class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();  // needs the GL context that was current while drawing
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Compiles every shader file (*.glsl) of `shaderDir`; a file that fails is logged with "GL:"
  /// and its materials draw with the "unlit" program. Returns false if any file failed.
  bool LoadShaders(const std::filesystem::path& shaderDir, Log& log);
  bool shadersLoaded() const { return mShadersLoaded; }

  /// Draws the engine's enabled renderers (world pass, then screen pass) into the picture of
  /// `width` × `height` pixels, cleared with the main camera's background colour (black without a
  /// camera). Loads the shaders from the engine's assets folder on first use.
  void Render(const DrawContext& context, int width, int height);
  /// The same with the view in `column` of the picture (Camera::ViewColumn): the world and the
  /// screen pass are drawn there as they would be in a picture of the column's size, and what
  /// the camera's own children draw (its backdrop) is extended over the rest of the picture.
  void Render(const DrawContext& context, int width, int height, PixelRect column);
  /// Copies the picture to the window's framebuffer (framebuffer 0), scaled to its size.
  void BlitToWindow(int windowWidth, int windowHeight) const;
  /// The last picture as RGBA bytes, rows from the top. False if nothing was drawn yet.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

  /// Renderers drawn by the last Render call (both passes), for tests and benchmarks.
  int drawCount() const { return mDrawCount; }

 private:
  struct GpuMesh {
    std::weak_ptr<Mesh> source;  // to tell a live mesh from a new one at a freed address
    uint32_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;  // indices, or vertices when not indexed
    bool indexed = true;     // false: every triangle has its own three vertices, drawn in order
    bool valid = false;
  };

  void EnsureTarget(int width, int height);
  /// Draws the renderers of `space` with the current mViewProj. With `backdrop` set, only the
  /// renderers beneath that transform draw outside the column; the others are clipped to it.
  void DrawPass(RenderSpace space, const Transform* backdrop = nullptr);
  const GlProgram* ProgramFor(const Material* material, const char* fallback);
  void SetBlend(const Material* material);
  void BeginDraw(const GlProgram& program, const Matrix4x4& model, Color color);
  void DrawMesh(const DrawItem& item);
  /// The shape index of a sprite for the shaders; an unknown shape is logged once and drawn as
  /// a circle.
  int ShapeIndexOf(const Sprite& sprite);
  void DrawSprite(const DrawItem& item);
  void DrawTrail(const DrawItem& item, float now);
  /// The scratch vertices into the streamed buffer the trail and the particles share (bound),
  /// growing it only when they outgrow it.
  void UploadScratch();
  void DrawCanvas(const DrawItem& item);
  void DrawParticles(const DrawItem& item);
  void DrawFlash(Color color);
  GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh, float seamOverlap);
  void StageSeamOverlap(const Mesh& source, float overlap);
  void PruneMeshes();
  void LogOnce(const std::string& key, const std::string& message);

  Log* mLog = nullptr;
  bool mShadersLoaded = false;
  std::unordered_map<std::string, std::unique_ptr<GlProgram>> mPrograms;
  std::set<std::string> mReported;  // errors already logged, so a bad asset is named once

  GLuint mFramebuffer = 0, mColorBuffer = 0;
  int mWidth = 0, mHeight = 0;
  PixelRect mColumn;  // where this frame's view lies in the picture
  bool mHasPicture = false;

  GLuint mQuadVao = 0, mQuadVbo = 0;    // unit quad for sprites
  GLuint mTrailVao = 0, mTrailVbo = 0;  // streamed ribbon vertices
  size_t mTrailCapacity = 0;            // floats the trail buffer holds
  std::vector<float> mScratch;          // vertex staging, reused every frame

  // One upload per mesh and seam overlap (0 for none), so a mesh drawn both ways keeps both.
  std::map<std::pair<const Mesh*, float>, GpuMesh> mMeshes;
  RenderQueue mQueue;
  UiDrawList mUiList;  // one canvas at a time, reused
  GlUiDrawer mUiDrawer;
  Matrix4x4 mViewProj;
  float mTime = 0.0f;   // game time as drawn: carried on past the last step by mAhead
  int mStep = 0;        // the last simulation step run
  float mAhead = 0.0f;  // how far the frame is past it, in steps
  int mFrame = 0;
  int mDrawCount = 0;
  int mBlend = -1;  // 0 alpha, 1 additive, -1 unknown
};
