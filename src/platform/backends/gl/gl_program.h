// A linked GLSL ES 3.00 program made from one shader file, with its uniform locations looked up
// once: the renderer's built-in uniforms by name and every material float ("_Name") by property id.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/backends/gl/gl.h"

class Renderer;

class Log;
class Material;

/// Vertex attribute slots shared by every shader (layout(location = N) in the files).
enum GlAttribute : GLuint {
  kAttribPosition = 0,
  kAttribColor = 1,
  kAttribUv = 2,
  kAttribUv2 = 3,
  kAttribUv3 = 4,
  kAttribUv4 = 5,
};

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles `source` twice, once with VERTEX and once with FRAGMENT defined after the
  /// "#version 300 es" line, and links them. On failure logs "GL: <file>: ..." with the GLSL
  /// version and the driver's log, and returns false.
  bool Build(const std::string& name, const std::string& file, const std::string& source, Log& log);

  const std::string& name() const { return mName; }
  GLuint id() const { return mProgram; }

  // Built-in uniform locations; -1 when the program does not use them.
  GLint viewProj = -1;    // mat4 u_ViewProj
  GLint model = -1;       // mat4 u_Model
  GLint color = -1;       // vec4 u_Color: material colour times the renderer's colour
  GLint time = -1;        // float u_Time: game seconds
  GLint screenSize = -1;  // vec2 u_ScreenSize: pixels
  GLint shape = -1;       // int u_Shape: sprite shape index
  GLint aspect = -1;      // float u_Aspect: sprite width / height

  /// Sets every material float this program declares; a property the material lacks is 0.
  void ApplyMaterialFloats(const Material* material) const;
  /// The same, with the floats `drawn` carries on between steps as drawn `ahead` steps past
  /// step `step` (Renderer::DrawnFloat).
  void ApplyMaterialFloats(const Material* material, const Renderer& drawn, int step,
                           float ahead) const;

 private:
  std::string mName;
  GLuint mProgram = 0;
  std::vector<std::pair<int, GLint>> mMaterialFloats;  // property id, location
};
