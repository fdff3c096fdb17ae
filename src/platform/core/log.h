// The engine log: information and error lines with a category prefix ("LOAD:", "GL:", ...).
// Lines go to stderr and are kept in memory so tests can read what was reported.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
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

  /// Whether lines are echoed to stderr (info lines only when verbose).
  void SetEcho(bool errors, bool info) {
    mEchoErrors = errors;
    mEchoInfo = info;
  }

 private:
  std::vector<LogLine> mLines;
  int mLoadErrors = 0;
  int mContentErrors = 0;
  bool mEchoErrors = true;
  bool mEchoInfo = false;
};
