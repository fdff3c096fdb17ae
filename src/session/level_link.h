// Level links: a level file (and, when it is proven, its winning schedule) packed into the
// fragment of an address, `innerline.html#level=DATA`, so a level travels without a server.
//
// DATA is base64url (no padding) of one version byte (kLevelLinkVersion) followed by a zlib
// stream. The stream unpacks to the level's canonical text (below), then, for a proven level,
// a newline and its winning --hold schedule at the default frame time of 1/60 s.
//
// A link is untrusted input. Decoding refuses a link longer than kMaxLevelLinkChars, one that
// would unpack to more than kMaxLevelLinkBytes (stopped there, never unpacked whole), an
// unknown version, and anything that is not JSON within the loader's limits; the level inside
// then goes through the loader's ranges and counts like any scene file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// The link format this game writes and reads.
inline constexpr int kLevelLinkVersion = 1;
/// Characters of DATA a link may have: a shipped level takes about 700, the biggest 1,100.
inline constexpr size_t kMaxLevelLinkChars = 64 * 1024;
/// Bytes a link may unpack to: a shipped level's canonical text is 2-6 KB.
inline constexpr size_t kMaxLevelLinkBytes = 1 << 20;
/// Characters of the schedule a link may carry (thousands of presses).
inline constexpr size_t kMaxLevelLinkScheduleChars = 16 * 1024;
/// What comes before DATA in the address of a level link.
inline constexpr std::string_view kLevelLinkPrefix = "innerline.html#level=";

/// A level as a link carries it.
struct SharedLevel {
  std::string level;     // the level's canonical text
  std::string schedule;  // --hold ranges that win it at 1/60 s; empty for an unproven level
};

/// The canonical text of a level file: its JSON with the keys in the file's order and no
/// spaces or line breaks, numbers written back as the file has them ("2.0" stays "2.0").
/// Nothing when `fileText` is not JSON within the loader's limits; `error` then says where
/// ("line 3, column 44: ...").
std::optional<std::string> CanonicalLevelText(std::string_view fileText, std::string& error);

/// A level file from canonical text, laid out as the shipped levels are (one space of indent
/// per level, a newline at the end): CanonicalLevelText of the result gives `canonical` back.
std::string LevelFileText(const std::string& canonical);

/// DATA of a link for `level` (its `level` already canonical).
std::string EncodeLevelLink(const SharedLevel& level);
/// The whole address of a link: kLevelLinkPrefix and DATA.
std::string LevelLinkAddress(const SharedLevel& level);

/// The level of a link: a whole address (anything up to "#level=" is skipped), a fragment
/// ("#level=DATA") or DATA alone. Nothing when the link is refused; `error` then says why,
/// starting with "the level link" ("the level link is cut short", "the level link is version 7;
/// this game reads version 1", ...). The level is canonical text; the loader still has to
/// accept it.
std::optional<SharedLevel> DecodeLevelLink(std::string_view link, std::string& error);
