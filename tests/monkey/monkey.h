// The monkey: plays the whole game from a seed with random taps, holds, drags, Space holds and
// back-key presses, through the app's own frame loop and scripted input, and checks after every
// frame that the game has logged no error and is not stuck: it is on a screen or in play, never
// between the two for long, and a settled screen's button, when pressed, leads on. Some taps aim
// at the buttons showing, some attempts play the level's winning schedule, so the run reaches
// the result screens and the end card too. Everything pressed is written down as an --input
// script: `innerline --headless --frames N --input SCRIPT --data-dir DIR` (DIR holding the
// store the run started from) replays the run and ends with the same summary line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

struct MonkeyOptions {
  uint64_t seed = 1;
  int frames = 6000;  // game frames at 1/60 s
  /// An empty folder for the run's data; the store the seed starts from is written into it.
  std::filesystem::path dataDir;
  /// Run once the game has started, before its first frame: the monkey's own tests break the
  /// game with it to see the monkey notice. Empty: the game as shipped.
  std::function<void()> afterStart;
};

struct MonkeyReport {
  int frames = 0;                // game frames run
  int events = 0;                // input events pressed: lines of the script
  int probes = 0;                // settled screens whose button was pressed and led on
  int replays = 0;               // attempts played by a winning schedule
  int wins = 0;                  // levels completed
  int longestBetween = 0;        // the most frames in a row on neither a screen nor play
  std::set<std::string> states;  // the screens seen, "play" and "between"
  std::string store;             // the store.json the run started from; empty: none
  std::string script;            // the run's --input script
  std::string summary;           // the summary line after the last frame
  std::string failure;           // what went wrong and in which frame; empty: the run passed
};

/// Runs the game for `options.frames` frames (or to the first failure) on the shipped assets.
MonkeyReport RunMonkey(const MonkeyOptions& options);
