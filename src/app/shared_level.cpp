/*
 * Turns a level file into a printed link, and a link back into a scene held in memory. Both
 * directions first load the level in a one-frame headless run, so a level the loader refuses goes
 * no further. A hold schedule counts as proof only after ScheduleWins has replayed it to a win.
 * When sharing, a schedule that fails stops the command, while on opening it only changes the
 * message.
 */
#include "app/shared_level.h"

#include <cstdio>

#include "app/headless_run.h"
#include "platform/core/files.h"
#include "platform/scene/limits.h"
#include "session/level_link.h"

namespace {
// Frames a proof replay runs past its last press: a flight across the level and the longest
// run along a wall twice over, as the solver allows.
constexpr int kProofTailFrames = 60 * 16;
// The last press a schedule may have: ten minutes at 60 frames a second.
constexpr int kProofLastPress = 60 * 60 * 10;

void PrintLines(const std::string& text) {
  if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
}
}  // namespace

bool ScheduleWins(const Options& target, const std::string& schedule,
                  const std::filesystem::path& assetsDir, std::string& why) {
  std::vector<std::pair<int, int>> hold;
  if (!ParseRanges(schedule, hold)) {
    why = "the schedule \"" + schedule + "\" is not frame ranges such as 96,171-173";
    return false;
  }
  // The end of the last range listed sets the replay's length: "96,171-173" gives 173, so the run
  // may take 173 + 960 = 1133 frames.
  const int last = hold.back().second;
  // A schedule from a link can name a very late frame; this cap keeps a replay to at most 36000 +
  // 960 frames.
  if (last > kProofLastPress) {
    why = "the schedule presses at frame " + std::to_string(last) + ", beyond ten minutes";
    return false;
  }
  std::string error;
  const RunRecord run = PlayHeadless(target, hold, last + kProofTailFrames, error, assetsDir);
  if (!error.empty()) {
    why = error;
    return false;
  }
  if (run.outcome == "win") {
    why = "its schedule wins in " + std::to_string(run.outcomeFrame) + " frames";
    return true;
  }
  why = run.outcome == "dead"
            ? "its schedule dies at frame " + std::to_string(run.outcomeFrame)
            : "its schedule does not reach the goal in " + std::to_string(run.last()) + " frames";
  return false;
}

int ShareLevelFile(const Options& o, const std::filesystem::path& assetsDir) {
  std::string why;
  std::optional<std::string> text = ReadWholeFile(o.share, &why, kMaxContentFileBytes);
  if (!text) {
    std::fprintf(stderr, "innerline: --share %s: %s\n", o.share.c_str(), why.c_str());
    return 1;
  }
  std::optional<std::string> canonical = CanonicalLevelText(*text, why);
  if (!canonical) {
    std::fprintf(stderr, "innerline: --share %s: %s\n", o.share.c_str(), why.c_str());
    return 1;
  }
  // The level as the receiving game will load it: the canonical text, through the loader.
  Options target;
  // The file name stays as the scene's name, while the text played is the canonical one that goes
  // into the link. The other options keep their defaults, so the command line does not affect the
  // check.
  target.scene = o.share;
  target.sceneText = *canonical;
  HeadlessRun check(target, {}, 1, assetsDir);
  int budget = 1;
  check.Advance(budget);
  if (!check.error().empty() || !check.runErrors().empty()) {
    std::fprintf(stderr, "innerline: --share %s is not a valid level:\n", o.share.c_str());
    PrintLines(check.error());
    PrintLines(check.runErrors());
    return 1;
  }
  SharedLevel shared{*canonical, ""};
  if (!o.hold.empty() || o.solve) {
    std::string schedule;
    // With both --solve and --hold given, the solver's schedule is used and the ranges are
    // ignored.
    if (o.solve) {
      const SolveReport report = SolveLevel(target, assetsDir);
      if (!report.won) {
        std::fprintf(stderr, "innerline: --share %s: %s\n", o.share.c_str(),
                     report.Summary().c_str());
        return 1;
      }
      schedule = report.schedule;
    } else {
      // Writes the ranges back as text that ParseRanges reads: (200,230) and (415,415) become
      // "200-230,415".
      for (const auto& [a, b] : o.hold)
        schedule += (schedule.empty() ? "" : ",") + std::to_string(a) +
                    (a == b ? "" : "-" + std::to_string(b));
    }
    if (!ScheduleWins(target, schedule, assetsDir, why)) {
      std::fprintf(stderr, "innerline: --share %s: %s\n", o.share.c_str(), why.c_str());
      return 1;
    }
    shared.schedule = schedule;
  }
  // Standard output carries the link alone, with messages on stderr. The flush makes a failed
  // write show in the exit code.
  std::printf("%s\n", LevelLinkAddress(shared).c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

std::optional<int> OpenLevelLink(Options& o, const std::filesystem::path& assetsDir) {
  std::string error;
  std::optional<SharedLevel> shared = DecodeLevelLink(o.open, error);
  if (!shared) {
    std::fprintf(stderr, "innerline: --open: %s\n", error.c_str());
    return 1;
  }
  o.scene = kLinkSceneName;
  o.sceneText = shared->level;
  // The loader's verdict before anything plays: a level it refuses is reported and nothing
  // else happens.
  HeadlessRun check(o, {}, 1, assetsDir);
  int budget = 1;
  check.Advance(budget);
  if (!check.error().empty()) {
    // One line, so the page can show it whole.
    std::string reasons = check.error();
    // The replacement holds no newline, so searching again from the same position always moves on.
    for (size_t at = reasons.find('\n'); at != std::string::npos; at = reasons.find('\n', at))
      reasons.replace(at, 1, "; ");
    std::fprintf(stderr, "innerline: --open: the level link's level cannot be played: %s\n",
                 reasons.c_str());
    return 1;
  }
  // This reason stands only for an empty schedule, where && skips the replay; otherwise
  // ScheduleWins overwrites it.
  std::string why = "the link carries no winning schedule";
  const bool proven =
      !shared->schedule.empty() && ScheduleWins(o, shared->schedule, assetsDir, why);
  std::fprintf(stderr, "innerline: the shared level is %s (%s)\n",
               proven ? "proven winnable" : "unproven", why.c_str());
  return std::nullopt;
}
