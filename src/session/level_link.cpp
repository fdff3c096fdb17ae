/*
 * Turns a level and an optional schedule into a short text and back, so both directions must agree
 * on the layers: base64url around a version byte and a compressed payload. Decoding checks each
 * layer before it opens the next and stops at the first that fails. A newline separates level from
 * schedule, which works because canonical JSON has no raw line breaks.
 */
#include "session/level_link.h"

#include <nlohmann/json.hpp>

#include "platform/core/compression.h"
#include "platform/scene/assets.h"

std::optional<std::string> CanonicalLevelText(std::string_view fileText, std::string& error) {
  // The loader's own parse first: its caps on size, depth and numbers, and its messages.
  if (!Assets::ParseJson(std::string(fileText), error)) return std::nullopt;
  try {
    // The plain json type would sort the keys; ordered_json keeps them as written.
    return nlohmann::ordered_json::parse(fileText).dump();
  } catch (const nlohmann::json::exception& e) {
    error = std::string("invalid JSON (") + e.what() + ")";
    return std::nullopt;
  }
}

// Throws the JSON library's exception when `canonical` does not parse, so pass text that
// CanonicalLevelText returned.
std::string LevelFileText(const std::string& canonical) {
  return nlohmann::ordered_json::parse(canonical).dump(1) + "\n";
}

std::string EncodeLevelLink(const SharedLevel& level) {
  std::string payload = level.level;
  // An empty schedule adds no newline, because decoding refuses a newline with nothing after it.
  // Level {"a":1} with schedule 96,171-173 becomes {"a":1}, a newline, then 96,171-173.
  if (!level.schedule.empty()) payload += "\n" + level.schedule;
  return Base64UrlEncode(std::string(1, static_cast<char>(kLevelLinkVersion)) +
                         ZlibCompress(payload));
}

std::string LevelLinkAddress(const SharedLevel& level) {
  return std::string(kLevelLinkPrefix) + EncodeLevelLink(level);
}

namespace {
bool IsSchedule(std::string_view text) {
  for (char c : text)
    if (!(c >= '0' && c <= '9') && c != ',' && c != '-') return false;
  return !text.empty();
}
}  // namespace

std::optional<SharedLevel> DecodeLevelLink(std::string_view link, std::string& error) {
  constexpr std::string_view kKey = "#level=";
  // Neither form can be mistaken for DATA alone: unpadded base64url has no "#" or "=".
  if (const size_t at = link.find(kKey); at != std::string_view::npos)
    link.remove_prefix(at + kKey.size());
  else if (link.substr(0, kKey.size() - 1) == kKey.substr(1))
    link.remove_prefix(kKey.size() - 1);  // "level=DATA"
  if (link.empty()) {
    error = "the level link is empty";
    return std::nullopt;
  }
  if (link.size() > kMaxLevelLinkChars) {
    error = "the level link is too long: " + std::to_string(link.size()) + " characters (at most " +
            std::to_string(kMaxLevelLinkChars) + ")";
    return std::nullopt;
  }
  std::string why;
  std::optional<std::string> bytes = Base64UrlDecode(link, why);
  if (!bytes) {
    error = "the level link " + why;
    return std::nullopt;
  }
  if (bytes->empty()) {
    error = "the level link is cut short";
    return std::nullopt;
  }
  // Plain char may be signed: without the cast, byte 200 would read as -56.
  const int version = static_cast<unsigned char>((*bytes)[0]);
  if (version != kLevelLinkVersion) {
    error = "the level link is version " + std::to_string(version) + "; this game reads version " +
            std::to_string(kLevelLinkVersion);
    return std::nullopt;
  }
  std::optional<std::string> payload =
      ZlibDecompress(std::string_view(*bytes).substr(1), kMaxLevelLinkBytes, why);
  if (!payload) {
    error = "the level link " + why;
    return std::nullopt;
  }
  SharedLevel shared;
  const size_t newline = payload->find('\n');
  // Without a newline the position is npos, and substr takes the whole payload.
  shared.level = payload->substr(0, newline);
  if (newline != std::string::npos) {
    shared.schedule = payload->substr(newline + 1);
    if (shared.schedule.size() > kMaxLevelLinkScheduleChars) {
      error = "the level link's schedule is too long: " + std::to_string(shared.schedule.size()) +
              " characters (at most " + std::to_string(kMaxLevelLinkScheduleChars) + ")";
      return std::nullopt;
    }
    if (!IsSchedule(shared.schedule)) {
      error = "the level link's schedule is not frame ranges such as 96,171-173";
      return std::nullopt;
    }
  }
  // The payload can hold any text, so it is made canonical here, not assumed to be.
  std::optional<std::string> canonical = CanonicalLevelText(shared.level, why);
  if (!canonical) {
    error = "the level link's level: " + why;
    return std::nullopt;
  }
  shared.level = std::move(*canonical);
  return shared;
}
