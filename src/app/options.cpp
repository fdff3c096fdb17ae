/*
 * Turns the command line into an Options value in one pass from left to right, then checks which
 * options may stand together. Number texts go through small strict parsers that accept a text only
 * if all of it fits. The first problem ends the parse with an empty result and a message in the
 * caller's error string. When an option is repeated, its last value stands.
 */
#include "app/options.h"

#include <charconv>
#include <cstdlib>

// Written by hand, apart from the chain of branches in ParseOptions, so an option added or changed
// there needs its text edited here too.
const char* const kUsage =
    "usage: innerline [options]\n"
    "  (no options)            play the whole game in a window\n"
    "  --level N | --scene F   run one level on its own (level number N, 1-based)\n"
    "  --headless              no window or audio device; fixed time step\n"
    "  --dt S                  fixed display frame time, default 1/60 (headless; a window too\n"
    "                          if given); the game steps by 1/60 s whatever the frame time\n"
    "  --dt-jitter SEED        headless: random display frame times of 4-16.6 ms from SEED\n"
    "  --frames N              stop after N frames\n"
    "  --hold RANGES           Space held during these frames, e.g. 200-230,415\n"
    "  --input FILE|-          scripted input, one JSON object per line (taps, touches, keys)\n"
    "  --events FILE|-         every analytics event as a JSON line\n"
    "  --trace FILE|-          one JSON line per simulation step: frame, x, y, wall, wallPosition\n"
    "  --screenshot FILE.png   write the last frame as PNG (window or offscreen)\n"
    "  --overview FILE.png     the whole level band in one picture (with --hold: the path)\n"
    "  --audio-out FILE.wav    the mixed audio output of the run (headless: offline)\n"
    "  --data-dir DIR          where progress and settings are stored\n"
    "  --dump-walls            print every wall of the scene as a JSON line and exit\n"
    "  --open LINK             play a shared level link (with the run flags, like --scene)\n"
    "  --share FILE            print the link of a level file (with --hold or --solve: proven)\n"
    "  --solve                 find the level's easiest winning schedule; print it as JSON\n"
    "                          (with --hold: measure that schedule if it wins)\n"
    "  --edit [FILE]           start in the level editor (FILE: a level file or link to edit)\n"
    "  --fullscreen            start in fullscreen\n"
    "  --size WxH              window size in pixels\n"
    "  --log-level error|warn|info  which log lines go to stderr (default error)\n"
    "  --version               print the version and the source revision\n";

// Both ends of a range count: with 200-230,415 the frames 200, 230 and 415 are held and 231 is
// not. Every range may be looked at, so they can overlap or come in any order.
bool Options::HoldAt(int frame) const {
  for (const auto& [a, b] : hold)
    if (frame >= a && frame <= b) return true;
  return false;
}

// Succeeds only if the number uses up the whole text: "12a" stops at the letter and is refused, as
// are an empty text, a leading space or plus sign, and a value too large for int. A minus sign is
// accepted, so callers check the range themselves. After a refusal `out` may already hold the part
// that was read, 12 in this example.
static bool ParseInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// The longest frame --dt takes, seconds.
constexpr float kMaxDt = 1.0f;

// A plain decimal number of seconds, "0.02" or "1" or ".5": no sign, exponent, hex or words
// (strtof alone takes "inf", "nan", "0x10" and "1e39"), above 0 and at most kMaxDt.
static bool ParseSeconds(const std::string& s, float& out) {
  // Without a point, find returns npos and substr then takes the whole text. ".5" gives an empty
  // whole part and the fraction "5".
  const size_t point = s.find('.');
  const std::string whole = s.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : s.substr(point + 1);
  auto digits = [](const std::string& d) {
    return d.find_first_not_of("0123456789") == std::string::npos;
  };
  // An empty part passes the digits test, which is what lets "1." and ".5" through, so a text with
  // neither part has to be refused here.
  if (whole.empty() && fraction.empty()) return false;
  // A second point ends up in the fraction, where it is not a digit: "1.2.3" leaves "2.3" and is
  // refused.
  if (!digits(whole) || !digits(fraction)) return false;
  out = std::strtof(s.c_str(), nullptr);
  // Checked on the converted value, so "0.0" and a decimal too small for a float both fail as
  // zero, and a very long row of digits fails the upper bound.
  return out > 0.0f && out <= kMaxDt;
}

bool ParseRanges(const std::string& text, std::vector<std::pair<int, int>>& out) {
  // Earlier contents are dropped even if the text turns out to be wrong; on failure `out` holds
  // the ranges read before the bad one.
  out.clear();
  size_t start = 0;
  // The test includes the end of the text so that a trailing comma is an error: in "5," the second
  // turn starts at 2, the text's size, and finds an empty part, which ParseInt refuses. Without a
  // trailing comma, start ends one past the size and the loop stops.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string part = text.substr(start, comma - start);
    // Splitting at the first dash means "-5" has an empty left side and is refused, so no negative
    // start gets in this way.
    const size_t dash = part.find('-');
    int a = 0, b = 0;
    if (dash == std::string::npos) {
      if (!ParseInt(part, a)) return false;
      // A single frame is a range of one: 415 becomes 415 to 415.
      b = a;
    } else if (!ParseInt(part.substr(0, dash), a) || !ParseInt(part.substr(dash + 1), b) || b < a) {
      return false;
    }
    if (a < 0) return false;
    out.emplace_back(a, b);
    start = comma + 1;
  }
  return !out.empty();
}

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the argument after the option and moves `i` onto it, so the main loop does not read it
    // again as an option. It is taken whatever it looks like, which lets "-" through.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      // Every value is a name or a number: an empty one is a mistake, not "none".
      if (out.empty()) {
        error = arg + " needs a value, got \"\"";
        return false;
      }
      return true;
    };
    std::string v;
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--dump-walls") {
      o.dumpWalls = true;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--dt") {
      if (!value(v)) return std::nullopt;
      // Kept apart from the value, so that a --dt equal to the default still conflicts with
      // --dt-jitter below.
      o.dtGiven = true;
      if (!ParseSeconds(v, o.dt)) {
        error =
            "--dt takes a number of seconds above 0 and at most 1, like 0.02, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--dt-jitter") {
      if (!value(v)) return std::nullopt;
      uint64_t seed = 0;
      const char* end = v.data() + v.size();
      auto [p, ec] = std::from_chars(v.data(), end, seed);
      // Reading into an unsigned type refuses a minus sign, and a seed beyond 64 bits comes back
      // as an error rather than wrapping.
      if (ec != std::errc() || p != end) {
        error = "--dt-jitter takes a seed, a whole number from 0, got \"" + v + "\"";
        return std::nullopt;
      }
      o.dtJitter = seed;
    } else if (arg == "--frames" || arg == "--level") {
      if (!value(v)) return std::nullopt;
      int n = 0;
      // The lowest level is 1 because the checks after the loop read a level of 0 as not given; a
      // frame count of 0 is accepted.
      if (!ParseInt(v, n) || n < (arg == "--level" ? 1 : 0)) {
        error = arg + " takes a " + (arg == "--level" ? "level number from 1" : "frame count") +
                ", got \"" + v + "\"";
        return std::nullopt;
      }
      (arg == "--frames" ? o.frames : o.level) = n;
    } else if (arg == "--hold") {
      if (!value(v)) return std::nullopt;
      if (!ParseRanges(v, o.hold)) {
        error = "--hold takes frame ranges like 200-230,415, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--size") {
      if (!value(v)) return std::nullopt;
      // Split at the first x: "1280x720" gives 1280 and 720, while "1x2x3" leaves "2x3" for the
      // height, which ParseInt refuses.
      const size_t x = v.find('x');
      if (x == std::string::npos || !ParseInt(v.substr(0, x), o.width) ||
          !ParseInt(v.substr(x + 1), o.height) || o.width <= 0 || o.height <= 0) {
        error = "--size takes WIDTHxHEIGHT, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--scene") {
      // Stored straight into the option. As an empty value is refused, an empty string can mean
      // "not given" in the checks after the loop.
      if (!value(o.scene)) return std::nullopt;
    } else if (arg == "--open") {
      if (!value(o.open)) return std::nullopt;
    } else if (arg == "--share") {
      if (!value(o.share)) return std::nullopt;
    } else if (arg == "--solve") {
      o.solve = true;
    } else if (arg == "--edit") {
      o.edit = true;
      // FILE is optional: the next argument unless it is an option.
      if (i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0) o.editFile = argv[++i];
    } else if (arg == "--input") {
      if (!value(o.input)) return std::nullopt;
    } else if (arg == "--events") {
      if (!value(o.events)) return std::nullopt;
    } else if (arg == "--trace") {
      if (!value(o.trace)) return std::nullopt;
    } else if (arg == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (arg == "--overview") {
      if (!value(o.overview)) return std::nullopt;
    } else if (arg == "--audio-out") {
      if (!value(o.audioOut)) return std::nullopt;
    } else if (arg == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (arg == "--log-level") {
      if (!value(v)) return std::nullopt;
      if (v == "error") {
        o.logLevel = LogLevel::Error;
      } else if (v == "warn") {
        o.logLevel = LogLevel::Warning;
      } else if (v == "info") {
        o.logLevel = LogLevel::Info;
      } else {
        error = "--log-level takes error, warn or info, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--help" || arg == "-h") {
      // A request for help also ends the parse with no options; the word in `error` is what sets
      // it apart from a mistake. Arguments after it are not read, but a mistake before it is
      // reported first.
      error = "help";
      return std::nullopt;
    } else {
      error = "unknown option \"" + arg + "\"";
      return std::nullopt;
    }
  }
  // Counts how many sources of a level were given; --level 3 with --scene F makes 2 and is
  // refused. These checks wait until the loop is done, so the order of the options does not
  // matter.
  if ((o.level ? 1 : 0) + !o.scene.empty() + !o.open.empty() + !o.share.empty() > 1) {
    error = o.open.empty() && o.share.empty()
                ? "--level and --scene exclude each other"
                : "--level, --scene, --open and --share exclude each other";
    return std::nullopt;
  }
  if (o.edit && (o.level || !o.scene.empty() || !o.open.empty() || !o.share.empty() || o.solve)) {
    error =
        "--edit plays the whole game: it excludes --level, --scene, --open, --share and --solve";
    return std::nullopt;
  }
  // The count above allows at most one source, so a solve that passes here has exactly one level
  // to work on.
  if (o.solve && !o.level && o.scene.empty() && o.open.empty() && o.share.empty()) {
    error = "--solve needs a level: --level N, --scene F, --open LINK or --share FILE";
    return std::nullopt;
  }
  if (o.dtJitter && (!o.headless || !o.screenshot.empty() || !o.overview.empty())) {
    error = "--dt-jitter runs headless only, without --screenshot or --overview";
    return std::nullopt;
  }
  if (o.dtJitter && o.dtGiven) {
    error = "--dt and --dt-jitter exclude each other";
    return std::nullopt;
  }
  return o;
}
