// The command line of the innerline program (a stable contract: tests, tools and CI use it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"

struct Options {
  bool headless = false;
  float dt = 1.0f / 60.0f;
  bool dtGiven = false;  // --dt on the command line: a window also steps by dt, not real time
  std::optional<uint64_t> dtJitter;  // --dt-jitter: the seed of random display frame times
  std::optional<int> frames;
  std::optional<int> level;  // 1-based level number
  std::string scene;         // a scene file run on its own
  std::string open;          // --open: a level link, played like --scene
  std::string share;         // --share: a level file whose link is printed
  bool solve = false;        // --solve: search the level's easiest winning route
  bool edit = false;         // --edit: the whole game, starting in the level editor
  std::string editFile;      // --edit FILE: the level file (or link) edited; saves write it
  // Not on the command line: the text of `scene` when it comes from memory (a level link),
  // and whether the run stays quiet: no log on the terminal, no analytics sinks (a proof replay,
  // the solver's many runs of one level).
  std::string sceneText;
  bool quiet = false;
  std::vector<std::pair<int, int>> hold;  // inclusive frame ranges with Space held
  std::string input;                      // scripted input, one JSON object per line; "-" is stdin
  std::string events;                     // analytics events as JSON lines; "-" is stdout
  std::string trace;                      // one JSON line per simulation step; "-" is stdout
  std::string screenshot;                 // PNG of the last frame
  std::string overview;                   // PNG of the whole level band (with --hold: the path)
  std::string audioOut;                   // WAV of the mixed audio output of the run
  std::string dataDir;
  bool dumpWalls = false;
  bool fullscreen = false;
  int width = 0;  // window size; 0 takes the default
  int height = 0;
  bool web = false;
  LogLevel logLevel = LogLevel::Error;  // --log-level: the least severe lines shown on stderr
  bool version = false;  // --version: print the version and the source revision, then exit

  /// Whether Space is held in `frame` (1-based frame numbers).
  bool HoldAt(int frame) const;
};

/// Parses argv; on a bad argument returns nothing and sets `error`.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);
/// Parses "200-230,415" into ranges.
bool ParseRanges(const std::string& text, std::vector<std::pair<int, int>>& out);

extern const char* const kUsage;
