// The engine log: information, warning and error lines with a category prefix ("LOAD:", "GL:",
// ...). Lines go to stderr and are kept in memory so tests can read what was reported.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// From least to most severe.
enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warn(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);

  const std::vector<LogLine>& lines() const { return mLines; }
  /// Error lines of the "LOAD:" category so far: content (a scene, template, resource, material,
  /// sound bank, ...) that could not be read or built.
  int loadErrors() const { return mLoadErrors; }
  /// An error in content found while the game runs (a level without a goal, a template missing
  /// the component the game needs, a sound the bank does not hold): logged as an error and
  /// counted, so a run of one level can stop on it.
  void ContentError(std::string_view text) {
    ++mContentErrors;
    Write(LogLevel::Error, text);
  }
  /// Content errors found in play so far (ContentError).
  int contentErrors() const { return mContentErrors; }
  /// Error lines only, in order.
  std::vector<std::string> Errors() const;
  bool Contains(std::string_view fragment) const;
  void Clear() {
    mLines.clear();
    mLoadErrors = 0;
    mContentErrors = 0;
  }

  /// The running engine's log, for code that holds none of its own (a backend writing a
  /// picture); null when no engine runs. The engine sets it for its lifetime.
  static Log* Running() { return msRunning; }
  static void SetRunning(Log* log) { msRunning = log; }

  /// Whether lines are echoed to stderr, by level (by default errors only).
  void SetEcho(bool errors, bool info, bool warnings = false) {
    mEchoErrors = errors;
    mEchoWarnings = warnings;
    mEchoInfo = info;
  }
  /// Echoes the lines of `lowest` and every more severe level, and no others.
  void SetEchoFrom(LogLevel lowest) {
    SetEcho(true, lowest == LogLevel::Info, lowest != LogLevel::Error);
  }

 private:
  static Log* msRunning;  // not owned
  std::vector<LogLine> mLines;
  int mLoadErrors = 0;
  int mContentErrors = 0;
  bool mEchoErrors = true;
  bool mEchoWarnings = false;
  bool mEchoInfo = false;
};
