/*
 * Draws a frame into an offscreen framebuffer, which can then be blitted to the window or read
 * back as an image. Render prepares the target and the frame's clock, clears, draws the world pass
 * through the main camera, lays the flash over it and finishes with the screen pass. Each pass
 * builds mQueue and hands its items to the draw method of their kind, which picks a program, sets
 * the blending, uploads uniforms and issues the call. Meshes keep their GPU buffers in a cache
 * that follows the mesh version, while trails and particles are staged anew in mScratch and share
 * one streaming buffer. The vertex layout, the blend cache mBlend and the view matrix mViewProj
 * are shared by these steps, so their order matters.
 */
#include "platform/backends/gl/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/scene/assets.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace {

// Interleaved vertex: position 3, colour 4, then four uv channels of 2.
constexpr int kFloatsPerVertex = 3 + 4 + 2 * Mesh::kUvChannels;
// With four uv channels a vertex is 3 + 4 + 8 = 15 floats, or 60 bytes. Whatever stages vertices
// must append exactly that many floats, or the vertices after it are read shifted.
constexpr GLsizei kStride = kFloatsPerVertex * sizeof(float);

// Records the layout into the bound vertex array, taking its data from the buffer bound to
// GL_ARRAY_BUFFER at this moment, so both must be bound first. The float offsets come out as 0, 3,
// 7, 9, 11 and 13.
void SetVertexLayout() {
  const GLuint slots[] = {kAttribPosition, kAttribColor, kAttribUv,
                          kAttribUv2,      kAttribUv3,   kAttribUv4};
  const GLint sizes[] = {3, 4, 2, 2, 2, 2};
  size_t offset = 0;
  for (int i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(slots[i]);
    glVertexAttribPointer(slots[i], sizes[i], GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offset * sizeof(float)));
    offset += static_cast<size_t>(sizes[i]);
  }
}

// Fills the first uv channel and pads the others with zeros: 9 floats given and 6 of padding make
// the full 15.
void PushVertex(std::vector<float>& out, Vector3 p, Color c, Vector2 uv) {
  out.insert(out.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a, uv.x, uv.y});
  out.insert(out.end(), 2 * (Mesh::kUvChannels - 1), 0.0f);
}

Color Multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// These run during static initialization, so PropertyToID has to work before main starts. The ids
// spare a lookup by name at each draw.
const int kAdditiveId = Shader::PropertyToID("_Additive");
const int kSeamOverlapId = Shader::PropertyToID("_SeamOverlap");

/// The seam overlap a material asks for, in mesh units; 0 when it asks for none.
float SeamOverlap(const Material* material) {
  // The result becomes part of the key of mMeshes. A NaN there would equal nothing, not even
  // itself, so it is turned into 0 here, as are infinite and negative values.
  const float overlap = material ? material->GetFloat(kSeamOverlapId) : 0.0f;
  return std::isfinite(overlap) && overlap > 0.0f ? overlap : 0.0f;
}

/// Appends vertex `i` of `source` in the interleaved layout.
void StageVertex(std::vector<float>& out, const Mesh& source, size_t i) {
  // Reads the colour and uv channels at `i` without a bounds check; Upload has already made sure
  // that each is empty or as long as the vertices.
  const Vector3 p = source.vertices[i];
  const Color c = source.colors.empty() ? Color{} : source.colors[i];
  out.insert(out.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
  for (const auto& uv : source.uvs) {
    const Vector2 v = uv.empty() ? Vector2{} : uv[i];
    out.insert(out.end(), {v.x, v.y});
  }
}

}  // namespace

// The GL context must still be current here, and also while the members are destroyed afterwards,
// since the programs in mPrograms delete their GL objects then.
GlRenderer::~GlRenderer() {
  for (auto& [key, gpu] : mMeshes) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ibo);
  }
  if (mQuadVao) glDeleteVertexArrays(1, &mQuadVao);
  if (mQuadVbo) glDeleteBuffers(1, &mQuadVbo);
  if (mTrailVao) glDeleteVertexArrays(1, &mTrailVao);
  if (mTrailVbo) glDeleteBuffers(1, &mTrailVbo);
  if (mFramebuffer) glDeleteFramebuffers(1, &mFramebuffer);
  if (mColorBuffer) glDeleteRenderbuffers(1, &mColorBuffer);
}

// ---- Start-up -------------------------------------------------------------------------------

bool GlRenderer::LoadShaders(const std::filesystem::path& shaderDir, Log& log) {
  mLog = &log;
  // Set before anything can fail, so Render does not try to load again, and log the same errors,
  // on each frame.
  mShadersLoaded = true;
  bool ok = true;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(shaderDir, ec))
    if (entry.path().extension() == ".glsl") files.push_back(entry.path());
  // Returning here leaves the quad and trail buffers uncreated. No program has been loaded by this
  // call either, so on a fresh renderer the draw methods stop at ProgramFor before they would use
  // them.
  if (ec || files.empty()) {
    log.Error("GL: " + shaderDir.string() + ": no shader files (*.glsl) to load");
    return false;
  }
  // A directory is listed in no particular order; sorting makes the load order, and so the order
  // of errors in the log, the same on each run.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    const std::string file = "shaders/" + path.filename().string();
    std::string why;
    auto text = ReadWholeFile(path, &why);
    if (!text) {
      log.Error("GL: " + file + ": " + why);
      ok = false;
      continue;
    }
    auto program = std::make_unique<GlProgram>();
    // A shader that fails is left out and loading goes on, so one run reports the errors of
    // several files. Materials naming it fall back in ProgramFor.
    if (!program->Build(path.stem().string(), file, *text, log)) {
      ok = false;
      continue;
    }
    // The key is the file name without its extension, which is what Material::shader is compared
    // with: "glow" finds glow.glsl.
    mPrograms[program->name()] = std::move(program);
  }
  for (const char* required : {"unlit", "sprite", "trail", "ui", "particle"}) {
    if (!mPrograms.count(required)) {
      log.Error(std::string("GL: shaders/") + required + ".glsl: missing; it is required");
      ok = false;
    }
  }

  // The sprite quad: corners at ±0.5 with uv 0..1, drawn as a strip.
  std::vector<float> quad;
  // In this order the strip's two triangles are corners 0, 1, 2 and 1, 2, 3, which together fill
  // the square.
  for (Vector2 c : {Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 1}})
    PushVertex(quad, {c.x - 0.5f, c.y - 0.5f, 0}, Color{}, c);
  glGenVertexArrays(1, &mQuadVao);
  glGenBuffers(1, &mQuadVbo);
  glBindVertexArray(mQuadVao);
  glBindBuffer(GL_ARRAY_BUFFER, mQuadVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad.size() * sizeof(float)), quad.data(),
               GL_STATIC_DRAW);
  SetVertexLayout();

  // The layout is recorded while the buffer has no storage yet. That is allowed, because a vertex
  // array remembers the buffer's name; UploadScratch can later give the same buffer new storage
  // without setting the layout again.
  glGenVertexArrays(1, &mTrailVao);
  glGenBuffers(1, &mTrailVbo);
  glBindVertexArray(mTrailVao);
  glBindBuffer(GL_ARRAY_BUFFER, mTrailVbo);
  SetVertexLayout();
  glBindVertexArray(0);
  return ok;
}

// Returns early when the size is unchanged, without binding the framebuffer, so the caller binds
// it itself. Width and height must be at least 1, which Render sees to.
void GlRenderer::EnsureTarget(int width, int height) {
  if (mFramebuffer && width == mWidth && height == mHeight) return;
  if (!mFramebuffer) {
    glGenFramebuffers(1, &mFramebuffer);
    glGenRenderbuffers(1, &mColorBuffer);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, mColorBuffer);
  // New storage has undefined contents, hence mHasPicture is cleared below until Render has
  // cleared the buffer.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColorBuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE && mLog)
    mLog->Error("GL: the " + std::to_string(width) + "x" + std::to_string(height) +
                " picture framebuffer is incomplete");
  mWidth = width;
  mHeight = height;
  mHasPicture = false;
}

// ---- One frame ------------------------------------------------------------------------------

void GlRenderer::Render(const DrawContext& context, int width, int height) {
  Render(context, width, height, PixelRect{0, 0, std::max(1, width), std::max(1, height)});
}

void GlRenderer::Render(const DrawContext& context, int width, int height, PixelRect column) {
  // A failed load does not stop the frame: the picture is still cleared, and items without a
  // usable program are skipped.
  if (!mShadersLoaded) LoadShaders(context.shadersDir, context.log);
  mLog = &context.log;
  width = std::max(1, width);
  height = std::max(1, height);
  EnsureTarget(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
  glViewport(0, 0, width, height);
  glDisable(GL_CULL_FACE);  // mirrored objects turn their triangles around
  // Without a depth test later items cover earlier ones, so the order of mQueue alone decides what
  // is in front.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // No blend mode has this value, so the first SetBlend of the frame always sets the GL state
  // instead of trusting what was left from before.
  mBlend = -1;
  ++mFrame;
  mDrawCount = 0;
  // Between two steps the world is drawn carried on from the last one (StepMotion), its clock
  // too.
  const TimeState& time = context.time;
  mStep = time.frameCount;
  mAhead = time.aheadOfStep;
  // With time 10, a step of 0.02 s and a draw half a step ahead, the drawn clock is 10.01.
  mTime = time.time + mAhead * time.step;
  // Sizes are clamped before positions, so the upper bounds below cannot be negative, which
  // std::clamp needs. In a picture 800 wide, a column 300 wide at x 700 moves to x 500.
  column.width = std::clamp(column.width, 1, width);
  column.height = std::clamp(column.height, 1, height);
  column.x = std::clamp(column.x, 0, width - column.width);
  column.y = std::clamp(column.y, 0, height - column.height);
  mColumn = column;
  const bool boxed = column != PixelRect{0, 0, width, height};

  const Camera* camera = Camera::main();
  const Color clear = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
  // Alpha is 1 whatever the background colour says, so the picture starts opaque.
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  mHasPicture = true;

  // The world through the game camera, then the screen-space pass on top. Boxed, the world is
  // seen as in a picture of the column's shape, and the column's clip space is moved onto its
  // place in the picture, so the backdrop continues beyond it.
  if (camera) {
    mViewProj = CameraViewProjection(
        *camera, static_cast<float>(column.width) / static_cast<float>(column.height), mStep,
        mAhead);
    // A shake moves only the picture of the world, never the camera's transform.
    const Vector2 shake = camera->ShakeOffset(mTime);
    // Multiplied on the right, so the shift is applied to world positions before the camera's
    // projection, and in world units. Moving the world by the negative offset looks the same as
    // moving the camera by the offset.
    if (shake.x != 0.0f || shake.y != 0.0f)
      mViewProj = mViewProj * Matrix4x4::Translate({-shake.x, -shake.y, 0.0f});
    if (boxed) {
      const float w = static_cast<float>(width), h = static_cast<float>(height);
      // For a column at x 200, 400 wide, in a picture 1600 wide, the scale is 0.25 and the shift
      // (400 + 400) / 1600 - 1 = -0.5. Clip x from -1 to 1 becomes -0.75 to -0.25, which is pixels
      // 200 to 600.
      const Matrix4x4 place =
          Matrix4x4::Translate({(2.0f * column.x + column.width) / w - 1.0f,
                                (2.0f * column.y + column.height) / h - 1.0f, 0.0f}) *
          Matrix4x4::Scale({column.width / w, column.height / h, 1.0f});
      mViewProj = place * mViewProj;
    }
    // The camera's transform is passed only when boxed; it marks whose children may be drawn
    // outside the column.
    DrawPass(RenderSpace::World, boxed ? &camera->transform() : nullptr);
    // Comes before the screen pass, so the flash covers the world but not the widgets drawn after
    // it.
    DrawFlash(camera->FlashColor(mTime));
  }
  if (boxed) {
    // Here the viewport itself moves to the column, unlike in the world pass, so the projection
    // below needs just the column's size. The scissor is needed as well, because a viewport does
    // not limit what glClear or wide primitives touch.
    glViewport(column.x, column.y, column.width, column.height);
    glScissor(column.x, column.y, column.width, column.height);
    glEnable(GL_SCISSOR_TEST);
  }
  mViewProj = ScreenViewProjection(column.width, column.height);
  DrawPass(RenderSpace::Screen);
  if (boxed) {
    // Must be off before the frame ends: the next glClear and the blit to the window both obey the
    // scissor and would otherwise reach the column alone.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
  }
  glBindVertexArray(0);
  // Pruning waits until the drawing is over, as the draw methods use pointers into mMeshes. Every
  // 120 frames is about two seconds at 60 frames per second.
  if (mFrame % 120 == 0) PruneMeshes();
}

namespace {
// Walks up the parents, starting with `t` itself, so a renderer placed on the ancestor's own
// object counts too.
bool IsBeneath(const Transform& t, const Transform& ancestor) {
  for (const Transform* p = &t; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}
}  // namespace

// mViewProj must be set for `space` beforehand. With a backdrop given, items beneath that
// transform fill the whole picture and the others are cut to mColumn; the test is switched per
// item because both kinds are mixed in the queue's order.
void GlRenderer::DrawPass(RenderSpace space, const Transform* backdrop) {
  mQueue.Build(space, mStep, mAhead);
  if (backdrop) glScissor(mColumn.x, mColumn.y, mColumn.width, mColumn.height);
  for (const DrawItem& item : mQueue.items()) {
    if (backdrop) {
      if (IsBeneath(item.renderer->transform(), *backdrop))
        glDisable(GL_SCISSOR_TEST);
      else
        glEnable(GL_SCISSOR_TEST);
    }
    switch (item.kind) {
      case DrawItem::Kind::Mesh:
        DrawMesh(item);
        break;
      case DrawItem::Kind::Sprite:
        DrawSprite(item);
        break;
      case DrawItem::Kind::Trail:
        DrawTrail(item, mTime);
        break;
      case DrawItem::Kind::Canvas:
        DrawCanvas(item);
        break;
      case DrawItem::Kind::Particles:
        DrawParticles(item);
        break;
    }
  }
  if (backdrop) glDisable(GL_SCISSOR_TEST);
}

// Scales the picture to the window's full size, so differing proportions stretch it. Afterwards
// the offscreen framebuffer is bound again for both reading and drawing. Does nothing before the
// first Render.
void GlRenderer::BlitToWindow(int windowWidth, int windowHeight) const {
  if (!mFramebuffer) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
}

// Gives four bytes per pixel, top row first. On false, before a picture exists, the outputs are
// left untouched.
bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
  if (!mHasPicture) return false;
  width = mWidth;
  height = mHeight;
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * static_cast<size_t>(height));
  glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows start at the bottom; images start at the top.
  std::vector<uint8_t> swap(row);
  // Swaps rows from both ends towards the middle. With 5 rows, 0 and 4 then 1 and 3 change places,
  // and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + row * static_cast<size_t>(y);
    uint8_t* b = rgba.data() + row * static_cast<size_t>(height - 1 - y);
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  return true;
}

// ---- Drawing --------------------------------------------------------------------------------

void GlRenderer::LogOnce(const std::string& key, const std::string& message) {
  // The insertion succeeds only for a key not seen before, so a fault met on each frame is logged
  // once for the renderer's lifetime. Keys carry a prefix such as "shape:" to keep the kinds
  // apart.
  if (mReported.insert(key).second && mLog) mLog->Error(message);
}

// Can return null when the fallback was not loaded either, so callers must check. Passing a null
// material asks for the fallback directly.
const GlProgram* GlRenderer::ProgramFor(const Material* material, const char* fallback) {
  if (material && !material->shader.empty()) {
    auto it = mPrograms.find(material->shader);
    if (it != mPrograms.end()) return it->second.get();
    LogOnce("shader:" + material->shader,
            "GL: materials/" + material->name + ".json: shader \"" + material->shader +
                "\" is not among the loaded shaders (assets/shaders/" + material->shader +
                ".glsl); drawing with \"" + fallback + "\"");
  }
  auto it = mPrograms.find(fallback);
  return it == mPrograms.end() ? nullptr : it->second.get();
}

void GlRenderer::SetBlend(const Material* material) {
  // Additive drawing leaves the picture's alpha as it is. Normal drawing over alpha 1 keeps it at
  // 1: a source alpha of 0.25 gives 0.25 + 1 × 0.75.
  const int blend = material && material->GetFloat(kAdditiveId) >= 0.5f ? 1 : 0;
  if (blend == mBlend) return;
  mBlend = blend;
  if (blend == 1)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  else
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Puts the program in use, which the glUniform calls here and in ApplyMaterialFloats depend on.
// Locations of -1 are skipped. The screen size passed is that of the whole picture, even when the
// world is boxed into a column.
void GlRenderer::BeginDraw(const GlProgram& program, const Matrix4x4& model, Color color) {
  glUseProgram(program.id());
  if (program.viewProj >= 0) glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, mViewProj.m);
  if (program.model >= 0) glUniformMatrix4fv(program.model, 1, GL_FALSE, model.m);
  if (program.color >= 0) glUniform4f(program.color, color.r, color.g, color.b, color.a);
  if (program.time >= 0) glUniform1f(program.time, mTime);
  if (program.screenSize >= 0)
    glUniform2f(program.screenSize, static_cast<float>(mWidth), static_cast<float>(mHeight));
  ++mDrawCount;
}

void GlRenderer::DrawMesh(const DrawItem& item) {
  const MeshFilter* filter = item.renderer->GetComponent<MeshFilter>();
  const Material* material = item.renderer->drawMaterial();
  // The overlap belongs to the material, so one mesh drawn with two materials may need two
  // uploads.
  GpuMesh* gpu = Upload(filter->mesh, SeamOverlap(material));
  if (!gpu) return;
  const GlProgram* program = ProgramFor(material, "unlit");
  if (!program) return;
  SetBlend(material);
  BeginDraw(*program, item.model, material ? material->color : Color{});
  program->ApplyMaterialFloats(material, *item.renderer, mStep, mAhead);
  glBindVertexArray(gpu->vao);
  // Grown triangles share no vertices, so they are drawn straight from the buffer; indexCount is
  // then the number of vertices.
  if (gpu->indexed)
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
  else
    glDrawArrays(GL_TRIANGLES, 0, gpu->indexCount);
}

int GlRenderer::ShapeIndexOf(const Sprite& sprite) {
  const int shape = SpriteShapeIndex(sprite.shape);
  if (shape >= 0) return shape;
  LogOnce("shape:" + sprite.name, "GL: sprites/" + sprite.name + ".json: shape \"" + sprite.shape +
                                      "\" is unknown; drawing a circle");
  return 0;
}

void GlRenderer::DrawSprite(const DrawItem& item) {
  const auto* renderer = static_cast<const SpriteRenderer*>(item.renderer);
  const Sprite& sprite = *renderer->sprite;
  const Material* material = renderer->drawMaterial();
  const GlProgram* program = ProgramFor(material, "sprite");
  if (!program) return;
  const int shape = ShapeIndexOf(sprite);
  Color color = Multiply(sprite.color, renderer->color);
  if (material) color = Multiply(color, material->color);
  // A negative width mirrors the quad and reverses its winding, which is harmless because Render
  // turns culling off.
  const Vector3 size{sprite.size.x * (renderer->flipX ? -1.0f : 1.0f), sprite.size.y, 1.0f};
  Matrix4x4 model = item.model;
  // A stretch or squash about the sprite's centre, along the pulse's axis in the world.
  if (const float k = renderer->PulseScaleAt(mTime); k != 1.0f) {
    const Vector2 axis = renderer->pulse().axis;
    const float degrees = std::atan2(axis.y, axis.x) * 57.2957795f;
    const Vector3 centre = model.GetTranslation();
    // Read from right to left: move the centre to the origin, turn the pulse's axis onto x, scale,
    // then undo the turn and the move. The scales k and 1 / k multiply to 1, so the area is kept:
    // 1.25 along the axis goes with 0.8 across it.
    model = Matrix4x4::Translate(centre) * Matrix4x4::RotateZ(degrees) *
            Matrix4x4::Scale({k, 1.0f / k, 1.0f}) * Matrix4x4::RotateZ(-degrees) *
            Matrix4x4::Translate(-centre) * model;
  }
  SetBlend(material);
  // The size is applied first, to the unit quad, so item.model need not contain it.
  BeginDraw(*program, model * Matrix4x4::Scale(size), color);
  if (program->shape >= 0) glUniform1i(program->shape, shape);
  program->ApplyMaterialFloats(material, *item.renderer, mStep, mAhead);
  glBindVertexArray(mQuadVao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// The ribbon: two vertices per point across its direction of travel, width and colour going
// from the start values at a new point to the end values at a point `time` seconds old.
void GlRenderer::DrawTrail(const DrawItem& item, float now) {
  const auto* trail = static_cast<const TrailRenderer*>(item.renderer);
  const auto& points = trail->points();
  const Material* material = trail->drawMaterial();
  const GlProgram* program = ProgramFor(material, "trail");
  if (!program) return;
  // Between steps the ribbon reaches on to where its object is drawn (item.model).
  const Vector3 head = item.model.GetTranslation();
  // Skipped when the object is drawn exactly at the last point, since two equal points would give
  // the ribbon's end no direction.
  const bool reachesOn = mAhead > 0.0f && !(head == points.back().position);
  const size_t n = points.size() + (reachesOn ? 1 : 0);
  auto point = [&](size_t i) {
    return i < points.size() ? points[i] : TrailRenderer::Point{head, now};
  };
  mScratch.clear();
  for (size_t i = 0; i < n; ++i) {
    // The direction runs from the previous point to the next, so a bend is shared evenly by its
    // two segments. The ends have one neighbour and use themselves as the other.
    const Vector2 ahead = point(std::min(i + 1, n - 1)).position.xy();
    const Vector2 behind = point(i == 0 ? 0 : i - 1).position.xy();
    const Vector2 dir = (ahead - behind).Normalized();
    const Vector2 side{-dir.y, dir.x};
    // A trail without a positive lifetime counts as fully aged, which avoids dividing by zero.
    const float age = trail->time > 0.0f ? (now - point(i).birth) / trail->time : 1.0f;
    const float t = std::clamp(age, 0.0f, 1.0f);
    // With widths 0.4 to 0, a lifetime of 2 s and a point 1 s old, t is 0.5 and the half width
    // 0.1.
    const float halfWidth = 0.5f * (trail->startWidth + (trail->endWidth - trail->startWidth) * t);
    const Color c = Color::Lerp(trail->startColor, trail->endColor, t);
    const Vector3 p = point(i).position;
    // The uv tells the shader the age in x and the side in y: 1 on one edge, -1 on the other, and
    // so 0 along the middle.
    PushVertex(mScratch, p + Vector3(side * halfWidth), c, {t, 1.0f});
    PushVertex(mScratch, p - Vector3(side * halfWidth), c, {t, -1.0f});
  }
  UploadScratch();
  SetBlend(material);
  BeginDraw(*program, Matrix4x4::Identity(), material ? material->color : Color{});
  program->ApplyMaterialFloats(material, *item.renderer, mStep, mAhead);
  glBindVertexArray(mTrailVao);
  // A single point gives two vertices, of which a strip makes no triangle.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(2 * n));
}

// Capacity is counted in floats. Taking over the vector's own capacity, which usually exceeds its
// size, leaves room for growth, so the buffer is not reallocated for each added point. The buffer
// never shrinks.
void GlRenderer::UploadScratch() {
  glBindBuffer(GL_ARRAY_BUFFER, mTrailVbo);
  if (mScratch.size() > mTrailCapacity) {
    mTrailCapacity = mScratch.capacity();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mTrailCapacity * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(mScratch.size() * sizeof(float)),
                  mScratch.data());
}

// An emitter's live particles as one batch of quads (two triangles each) through the
// "particle" program: each vertex carries the particle's colour, its corner's uv and the shape.
void GlRenderer::DrawParticles(const DrawItem& item) {
  const auto* emitter = static_cast<const ParticleEmitter*>(item.renderer);
  const Sprite& sprite = *emitter->sprite;
  const Material* material = emitter->drawMaterial();
  // The material's own shader is not used here; the material gives just the blending and the
  // colour.
  const GlProgram* program = ProgramFor(nullptr, "particle");
  if (!program) return;
  const int shape = ShapeIndexOf(sprite);
  const Vector2 corners[6] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
  mScratch.clear();
  size_t vertices = 0;
  for (const ParticleEmitter::Particle& p : emitter->particles()) {
    const float age = mTime - p.birth;
    // The first test also rejects a NaN lifetime, and with it any use of the age at or past its
    // end.
    if (!(p.life > 0.0f) || age < 0.0f || age >= p.life) continue;
    const Vector2 at = emitter->PositionAt(p, age);
    const float size = emitter->SizeAt(p, age);
    const Vector2 half{0.5f * size * sprite.size.x, 0.5f * size * sprite.size.y};
    const Color c = emitter->ColorAt(age, p.life);
    for (const Vector2 corner : corners) {
      // Turns a corner's 0 or 1 into -1 or 1, placing it half a size to either side of the
      // particle's position.
      const Vector3 v{at.x + (2.0f * corner.x - 1.0f) * half.x,
                      at.y + (2.0f * corner.y - 1.0f) * half.y, p.z};
      // The shape travels in the second uv channel, since one batch has no uniform per particle.
      // These 11 floats and the 4 zeros below fill a 15-float vertex.
      mScratch.insert(mScratch.end(), {v.x, v.y, v.z, c.r, c.g, c.b, c.a, corner.x, corner.y,
                                       static_cast<float>(shape), 0.0f});
      mScratch.insert(mScratch.end(), 2 * (Mesh::kUvChannels - 2), 0.0f);
    }
    vertices += 6;
  }
  if (vertices == 0) return;
  UploadScratch();
  SetBlend(material);
  BeginDraw(*program, Matrix4x4::Identity(), material ? material->color : Color{});
  glBindVertexArray(mTrailVao);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices));
}

// The death's flash: the whole picture of the world covered by one colour, fading out.
void GlRenderer::DrawFlash(Color color) {
  if (!(color.a > 0.0f)) return;
  const GlProgram* program = ProgramFor(nullptr, "unlit");
  if (!program) return;
  glDisable(GL_SCISSOR_TEST);
  SetBlend(nullptr);
  // BeginDraw is not used because it would upload the camera's mViewProj. With an identity view,
  // the quad from -0.5 to 0.5 scaled by 2 spans clip space from -1 to 1, and so the whole
  // viewport.
  glUseProgram(program->id());
  const Matrix4x4 identity = Matrix4x4::Identity();
  const Matrix4x4 cover = Matrix4x4::Scale({2.0f, 2.0f, 1.0f});
  if (program->viewProj >= 0) glUniformMatrix4fv(program->viewProj, 1, GL_FALSE, identity.m);
  if (program->model >= 0) glUniformMatrix4fv(program->model, 1, GL_FALSE, cover.m);
  if (program->color >= 0) glUniform4f(program->color, color.r, color.g, color.b, color.a);
  glBindVertexArray(mQuadVao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++mDrawCount;
}

// A canvas's widgets: laid out for the picture's size and drawn through the "ui" program.
void GlRenderer::DrawCanvas(const DrawItem& item) {
  auto* canvas = static_cast<Canvas*>(item.renderer);
  mUiList.Clear();
  // Laid out in the column's size, matching the projection Render sets for the screen pass.
  canvas->BuildDrawList(mColumn.width, mColumn.height, mUiList);
  const GlProgram* program = ProgramFor(nullptr, "ui");
  if (!program) return;
  SetBlend(nullptr);
  mDrawCount += mUiDrawer.Draw(mUiList, *program, mViewProj, mFrame);
}

// ---- Mesh uploads ---------------------------------------------------------------------------

GlRenderer::GpuMesh* GlRenderer::Upload(const std::shared_ptr<Mesh>& mesh, float seamOverlap) {
  if (!mesh) return nullptr;
  const Mesh& source = *mesh;
  GpuMesh& gpu = mMeshes[{&source, seamOverlap}];
  // The same control block means the same mesh object, not a new one at a reused address.
  const bool sameMesh = !gpu.source.owner_before(mesh) && !mesh.owner_before(gpu.source);
  if (gpu.vao && sameMesh && gpu.version == source.version) return gpu.valid ? &gpu : nullptr;
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
  }
  // Stored before the checks, so a faulty mesh is remembered as invalid and not checked again
  // until its version changes. The reference does not keep the mesh alive.
  gpu.source = mesh;
  gpu.version = source.version;
  gpu.valid = false;

  // A channel is used only when it has one entry per vertex; indices must name vertices.
  const size_t n = source.vertices.size();
  const auto& tris = source.triangles;
  const bool indicesOk = tris.size() % 3 == 0 && std::all_of(tris.begin(), tris.end(), [&](int i) {
                           return i >= 0 && static_cast<size_t>(i) < n;
                         });
  bool channelsOk = source.colors.empty() || source.colors.size() == n;
  for (const auto& uv : source.uvs) channelsOk = channelsOk && (uv.empty() || uv.size() == n);
  if (!indicesOk || !channelsOk) {
    LogOnce("mesh:" + std::to_string(reinterpret_cast<uintptr_t>(&source)) + ":" +
                std::to_string(source.version),
            std::string("GL: a mesh of ") + std::to_string(n) + " vertices has " +
                (indicesOk ? "a channel whose length is not the vertex count"
                           : "triangle indices outside its vertices") +
                "; it is not drawn");
    return nullptr;
  }

  // The vertex array is bound first because both the layout and the index buffer binding are
  // recorded in it.
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  gpu.indexed = seamOverlap <= 0.0f;
  if (gpu.indexed) {
    mScratch.clear();
    mScratch.reserve(n * kFloatsPerVertex);
    for (size_t i = 0; i < n; ++i) StageVertex(mScratch, source, i);
  } else {
    StageSeamOverlap(source, seamOverlap);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mScratch.size() * sizeof(float)),
               mScratch.data(), GL_STATIC_DRAW);
  SetVertexLayout();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  static_assert(sizeof(int) == sizeof(GLuint));
  if (gpu.indexed)
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(int)),
                 tris.data(), GL_STATIC_DRAW);
  else
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 0, nullptr, GL_STATIC_DRAW);
  // Also right for grown triangles, as StageSeamOverlap stages one vertex per index, even for
  // those it leaves ungrown.
  gpu.indexCount = static_cast<GLsizei>(tris.size());
  gpu.valid = true;
  return &gpu;
}

// Stages every triangle with its own three vertices, grown about its centroid so that each edge
// moves out by at least `overlap` (mesh units). Triangles that meet along a line without sharing
// both end vertices (a T-junction, as where two arc pieces meet) can leave a row of pixels that
// neither covers; grown, they overlap by a fraction of a pixel instead. Every channel is
// extrapolated by the same factor about its mean: a uniform scaling about the centroid maps the
// triangle's affine interpolation onto itself, so the shader sees the same values at every
// point the triangle covered before, and their continuation just beyond its edges.
void GlRenderer::StageSeamOverlap(const Mesh& source, float overlap) {
  const auto& tris = source.triangles;
  mScratch.clear();
  mScratch.reserve(tris.size() * kFloatsPerVertex);
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    const size_t begin = mScratch.size();
    for (size_t k = 0; k < 3; ++k) StageVertex(mScratch, source, static_cast<size_t>(tris[t + k]));
    // Taken after the three vertices are appended; an append could move the storage and leave
    // these pointers dangling.
    float* v[3] = {&mScratch[begin], &mScratch[begin + kFloatsPerVertex],
                   &mScratch[begin + 2 * kFloatsPerVertex]};
    // The centroid's distance to an edge is a third of the height over it: 2·area / (3·length),
    // least for the longest edge.
    const double ax = v[1][0] - v[0][0], ay = v[1][1] - v[0][1];
    const double bx = v[2][0] - v[0][0], by = v[2][1] - v[0][1];
    // The area and the edge lengths are measured in x and y, without z.
    const double twiceArea = std::fabs(ax * by - ay * bx);
    double longest = 0.0;
    for (int e = 0; e < 3; ++e) {
      const float* p = v[e];
      const float* q = v[(e + 1) % 3];
      longest = std::max(longest, std::hypot(double{q[0]} - p[0], double{q[1]} - p[1]));
    }
    if (!(twiceArea > 0.0) || !std::isfinite(twiceArea) || !std::isfinite(longest))
      continue;  // nothing to cover, or nothing to compute with: left as it was
    // For sides 3, 4 and 5, twice the area is 12 and the centroid lies 12 / 15 = 0.8 from the
    // longest side. An overlap of 0.1 gives s = 1.125, which puts that side at 0.9.
    const double s = 1.0 + overlap * 3.0 * longest / twiceArea;
    std::array<float, kFloatsPerVertex> grown[3];
    bool finite = true;
    for (int f = 0; f < kFloatsPerVertex; ++f) {
      const double mean = (double{v[0][f]} + v[1][f] + v[2][f]) / 3.0;
      for (int k = 0; k < 3; ++k) {
        // Goes into a separate array, so a triangle with one value that overflows can be left
        // whole instead of half grown.
        grown[k][f] = static_cast<float>(mean + s * (v[k][f] - mean));
        finite = finite && std::isfinite(grown[k][f]);
      }
    }
    if (!finite) continue;  // left as it was
    for (int k = 0; k < 3; ++k) std::copy(grown[k].begin(), grown[k].end(), v[k]);
  }
}

// Frees the buffers of meshes nobody holds any more (walls replace theirs on every rebuild).
void GlRenderer::PruneMeshes() {
  for (auto it = mMeshes.begin(); it != mMeshes.end();) {
    // Expired means the last owner has let go of the mesh. An entry for an old overlap of a mesh
    // still alive is kept.
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = mMeshes.erase(it);
    } else {
      ++it;
    }
  }
}
