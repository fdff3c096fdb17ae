#include "platform/core/log.h"

#include <cstdio>

#include "platform/core/object.h"
#include "platform/scene/loader.h"
#include "platform/scene/scene.h"

void Log::Write(LogLevel level, std::string_view text) {
  mLines.push_back({level, std::string(text)});
  if (level == LogLevel::Error && text.starts_with("LOAD:")) ++mLoadErrors;
  if ((level == LogLevel::Error && mEchoErrors) || (level == LogLevel::Info && mEchoInfo)) {
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                 static_cast<int>(text.size()), text.data());
  }
}

std::vector<std::string> Log::Errors() const {
  std::vector<std::string> out;
  for (const LogLine& l : mLines)
    if (l.level == LogLevel::Error) out.push_back(l.text);
  return out;
}

bool Log::Contains(std::string_view fragment) const {
  for (const LogLine& l : mLines)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

std::string ContentOrigin(const Scene* scene) {
  if (!scene || scene->path().empty()) return {};
  return " (scene " + scene->path() + ")";
}

std::string ContentOrigin(const GameObject& object) {
  std::string path = object.name();
  for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  const Scene* scene = object.scene();
  std::string origin = scene && !scene->path().empty() ? "scene " + scene->path() + ", " : "";
  origin += "object \"" + path + "\"";
  // The template it was built from, when that is not the scene's own file.
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (!o->source()) continue;
    if (!scene || o->source()->file != scene->path()) origin += " from " + o->source()->file;
    break;
  }
  return " (" + origin + ")";
}
