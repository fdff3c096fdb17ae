/*
 * Stores each line in memory whatever the echo settings, which decide only what also reaches
 * stderr, and searches the stored lines on request.
 */
#include "platform/core/log.h"

#include <cstdio>

#include "platform/core/engine_locals.h"

// The comma expression registers the static for swapping between engines, then yields the nullptr
// it starts with.
Log* Log::msRunning = (EngineLocals::Register(Log::msRunning), nullptr);

void Log::Write(LogLevel level, std::string_view text) {
  mLines.push_back({level, std::string(text)});
  // Only errors that begin with the prefix count; a "LOAD:" warning does not.
  if (level == LogLevel::Error && text.starts_with("LOAD:")) ++mLoadErrors;
  const bool echo = level == LogLevel::Error     ? mEchoErrors
                    : level == LogLevel::Warning ? mEchoWarnings
                                                 : mEchoInfo;
  if (echo) {
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    // The precision bounds the print, as a string_view need not end in a null.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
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
