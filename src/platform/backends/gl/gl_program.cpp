/*
 * Builds a GLSL program from one source text and feeds it the material values of a draw. Build
 * compiles the text once per stage, links the two shaders, then looks up the uniform locations, so
 * drawing never searches by name. The active uniforms it finds fill a list of property ids and
 * locations, which ApplyMaterialFloats walks at each draw. Build must succeed before the program
 * is used, and a GL context must be current from Build until the destructor has run.
 */
#include "platform/backends/gl/gl_program.h"

#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/scene/assets.h"

namespace {

// glGetString gives null when it fails, for instance with no current context, and a std::string
// must not be made from null.
std::string GlslVersion() {
  const GLubyte* v = glGetString(GL_SHADING_LANGUAGE_VERSION);
  return v ? reinterpret_cast<const char*>(v) : "unknown";
}

// GL counts the closing null in the length, so a log of "error" reports 6 and fills six
// characters; the loop then trims that null and the trailing newlines. A length of 0 gives an
// empty string.
std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) glGetShaderInfoLog(shader, length, nullptr, text.data());
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
  return text;
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) glGetProgramInfoLog(program, length, nullptr, text.data());
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
  return text;
}

// Compiles one stage. The file's own text starts after the version line, so the driver's line
// numbers are off by the two lines put in front of it; `#line 1` puts them back.
GLuint Compile(GLenum stage, const std::string& file, const std::string& source, Log& log) {
  const char* define = stage == GL_VERTEX_SHADER ? "VERTEX" : "FRAGMENT";
  const std::string text =
      std::string("#version 300 es\n#define ") + define + "\n#line 1\n" + source;
  GLuint shader = glCreateShader(stage);
  const char* ptr = text.c_str();
  glShaderSource(shader, 1, &ptr, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    log.Error("GL: " + file + ": the " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
              " shader does not compile (GLSL " + GlslVersion() + "):\n" + ShaderLog(shader));
    // The failed shader is freed here, so the caller gets 0 and owns nothing.
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() {
  if (mProgram) glDeleteProgram(mProgram);
}

bool GlProgram::Build(const std::string& name, const std::string& file, const std::string& source,
                      Log& log) {
  mName = name;
  GLuint vs = Compile(GL_VERTEX_SHADER, file, source, log);
  // The fragment stage is skipped when the vertex stage fails, so a mistake in the text both share
  // is logged once.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, file, source, log) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it together with the program, which alone
  // needs deleting from here on.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    log.Error("GL: " + file + ": the program does not link (GLSL " + GlslVersion() + "):\n" +
              ProgramLog(program));
    glDeleteProgram(program);
    return false;
  }
  // Stored only after a good link, so a failed Build on a new object leaves id() at 0 and the
  // destructor with nothing to delete.
  mProgram = program;

  viewProj = glGetUniformLocation(program, "u_ViewProj");
  model = glGetUniformLocation(program, "u_Model");
  color = glGetUniformLocation(program, "u_Color");
  time = glGetUniformLocation(program, "u_Time");
  screenSize = glGetUniformLocation(program, "u_ScreenSize");
  shape = glGetUniformLocation(program, "u_Shape");
  aspect = glGetUniformLocation(program, "u_Aspect");

  // Every active float uniform named "_Something" is a material property.
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  char buffer[128];
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof buffer, &length, &size, &type,
                       buffer);
    // "_Glow" as a float is kept; "u_Color", a bare "_" and a "_Tint" of type vec4 are passed
    // over.
    if (length <= 1 || buffer[0] != '_' || type != GL_FLOAT) continue;
    const std::string uniform(buffer, static_cast<size_t>(length));
    mMaterialFloats.emplace_back(Shader::PropertyToID(uniform),
                                 glGetUniformLocation(program, uniform.c_str()));
  }
  return true;
}

// glUniform1f writes to the program in use, so BeginDraw must come first. Uniforms keep their
// values between draws, so each listed float is written even without a material; otherwise the
// previous material's value would show.
void GlProgram::ApplyMaterialFloats(const Material* material) const {
  for (const auto& [id, location] : mMaterialFloats)
    glUniform1f(location, material ? material->GetFloat(id) : 0.0f);
}

void GlProgram::ApplyMaterialFloats(const Material* material, const Renderer& drawn, int step,
                                    float ahead) const {
  // Written as a negation so that NaN, like zero and negative values, takes the plain path with
  // the material's own floats.
  if (!(ahead > 0.0f)) return ApplyMaterialFloats(material);
  for (const auto& [id, location] : mMaterialFloats)
    glUniform1f(location, material ? drawn.DrawnFloat(id, step, ahead) : 0.0f);
}
