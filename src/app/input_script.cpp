#include "app/input_script.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>

#include "platform/input/input.h"
#include "platform/ui/ui_input.h"

using nlohmann::json;

namespace {

// Frame numbers run from 1 to one below the largest int, so that the frame after any of them
// (a tap's finger lifts there) is still a frame number.
constexpr int64_t kLastFrame = std::numeric_limits<int>::max() - 1;

bool ReadFrame(const json& j, int& frame, std::string& error) {
  const std::string range = "1 to " + std::to_string(kLastFrame);
  if (!j.contains("frame") || !j["frame"].is_number_integer()) {
    error = "\"frame\" must be a frame number from " + range;
    return false;
  }
  const json& f = j["frame"];
  // An unsigned value beyond int64 is compared as such, never wrapped into range.
  const bool inRange = f.is_number_unsigned()
                           ? f.get<uint64_t>() >= 1 && f.get<uint64_t>() <= uint64_t{kLastFrame}
                           : f.get<int64_t>() >= 1 && f.get<int64_t>() <= kLastFrame;
  if (!inRange) {
    error = "\"frame\" must be a frame number from " + range + ": " + f.dump() + " is out of range";
    return false;
  }
  frame = static_cast<int>(f.get<int64_t>());
  return true;
}

bool ReadFraction(const json& j, const char* key, float& out, std::string& error) {
  if (!j.contains(key) || !j[key].is_number()) {
    error = std::string("a touch needs \"") + key + "\", a fraction of the window";
    return false;
  }
  // A finger may slide past the window's edges; further than one window away is no touch.
  const double v = j[key].get<double>();
  if (!(v >= -1.0 && v <= 2.0)) {
    error = std::string("\"") + key + "\" " + j[key].dump() +
            " is out of range (a fraction of the window from -1 to 2)";
    return false;
  }
  out = static_cast<float>(v);
  return true;
}

/// One line's event; false with `error` set.
bool ParseLine(const json& j, InputScript::Event& e, std::string& error) {
  using Kind = InputScript::Event::Kind;
  if (!j.is_object()) return error = "expected a JSON object", false;
  if (!ReadFrame(j, e.frame, error)) return false;
  const int kinds =
      j.contains("tap") + j.contains("touch") + j.contains("key") + j.contains("button");
  if (kinds != 1)
    return error = "expected exactly one of \"tap\", \"touch\", \"key\" or \"button\"", false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    static const char* known[] = {"frame", "tap", "touch", "x", "y", "key", "button", "down"};
    if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known))
      return error = "unknown field \"" + it.key() + "\"", false;
  }
  if (j.contains("tap")) {
    if (!j["tap"].is_string() || j["tap"].get<std::string>().empty())
      return error = "\"tap\" names a UI object, like \"Canvas/Screen/Button\"", false;
    e.kind = Kind::Tap;
    e.target = j["tap"].get<std::string>();
    return true;
  }
  if (j.contains("touch")) {
    const std::string phase = j["touch"].is_string() ? j["touch"].get<std::string>() : "";
    if (phase == "down")
      e.kind = Kind::TouchDown;
    else if (phase == "move")
      e.kind = Kind::TouchMove;
    else if (phase == "up")
      e.kind = Kind::TouchUp;
    else
      return error = "\"touch\" is \"down\", \"move\" or \"up\"", false;
    return ReadFraction(j, "x", e.fraction.x, error) && ReadFraction(j, "y", e.fraction.y, error);
  }
  // Keys by name, and the gamepad's buttons as the keys the window makes of them.
  struct Named {
    const char* name;
    KeyCode key;
  };
  static constexpr Named kKeys[] = {
      {"Escape", KeyCode::Escape},  {"Space", KeyCode::Space},     {"Return", KeyCode::Return},
      {"Tab", KeyCode::Tab},        {"Shift", KeyCode::LeftShift}, {"Up", KeyCode::UpArrow},
      {"Down", KeyCode::DownArrow}, {"Left", KeyCode::LeftArrow},  {"Right", KeyCode::RightArrow}};
  static constexpr Named kButtons[] = {{"A", KeyCode::JoystickButton0},
                                       {"B", KeyCode::Escape},
                                       {"DPadUp", KeyCode::UpArrow},
                                       {"DPadDown", KeyCode::DownArrow},
                                       {"DPadLeft", KeyCode::LeftArrow},
                                       {"DPadRight", KeyCode::RightArrow},
                                       {"LeftShoulder", KeyCode::JoystickButton4},
                                       {"RightShoulder", KeyCode::JoystickButton5}};
  const bool isButton = j.contains("button");
  const json& named = isButton ? j["button"] : j["key"];
  const std::string name = named.is_string() ? named.get<std::string>() : "";
  e.key = 0;
  for (const Named& k : isButton ? std::span<const Named>(kButtons) : std::span<const Named>(kKeys))
    if (name == k.name) e.key = static_cast<int>(k.key);
  if (e.key == 0) {
    std::string names;
    for (const Named& k :
         isButton ? std::span<const Named>(kButtons) : std::span<const Named>(kKeys))
      names += std::string(names.empty() ? "" : ", ") + "\"" + k.name + "\"";
    return error = std::string(isButton ? "\"button\"" : "\"key\"") + " is one of " + names, false;
  }
  if (!j.contains("down") || !j["down"].is_boolean())
    return error =
               std::string("a ") + (isButton ? "button" : "key") + " needs \"down\": true or false",
           false;
  e.kind = j["down"].get<bool>() ? Kind::KeyDown : Kind::KeyUp;
  return true;
}

// Frame keys for searching the events by frame.
int FrameOf(int frame) {
  return frame;
}
// std::equal_range compares an event with a number and also a number with an event; the two
// overloads let one generic lambda serve both orders.
int FrameOf(const InputScript::Event& e) {
  return e.frame;
}
}  // namespace

bool InputScript::Parse(const std::string& text, std::string& error) {
  mEvents.clear();
  mSpaceHeld.clear();
  std::istringstream in(text);
  std::string lineText;
  for (int line = 1; std::getline(in, lineText); ++line) {
    if (lineText.find_first_not_of(" \t\r") == std::string::npos) continue;
    const json j = json::parse(lineText, nullptr, false);
    Event e;
    e.line = line;
    std::string what;
    if (j.is_discarded())
      what = "not valid JSON";
    else
      ParseLine(j, e, what);
    if (!what.empty()) {
      error = "line " + std::to_string(line) + ": " + what;
      return false;
    }
    mEvents.push_back(e);
    if (e.kind == Event::Kind::Tap) {  // its finger lifts on the next frame
      Event up = e;
      up.kind = Event::Kind::TapUp;
      up.frame = e.frame + 1;
      mEvents.push_back(up);
    }
  }
  std::stable_sort(mEvents.begin(), mEvents.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  // Space goes through the backend's hold, which sets its state every frame.
  int downAt = 0;
  for (const Event& e : mEvents) {
    if (e.key != static_cast<int>(KeyCode::Space)) continue;
    if (e.kind == Event::Kind::KeyDown && downAt == 0) downAt = e.frame;
    if (e.kind == Event::Kind::KeyUp && downAt != 0) {
      mSpaceHeld.push_back({downAt, e.frame});
      downAt = 0;
    }
  }
  if (downAt != 0) mSpaceHeld.push_back({downAt, std::numeric_limits<int>::max()});
  return true;
}

bool InputScript::SpaceHeld(int frame) const {
  // The ranges are in order and apart: only the last one starting at or before `frame` can
  // hold it. A binary search keeps a long script's frames cheap.
  auto after = std::upper_bound(mSpaceHeld.begin(), mSpaceHeld.end(), frame,
                                [](int f, const std::pair<int, int>& r) { return f < r.first; });
  return after != mSpaceHeld.begin() && frame < std::prev(after)->second;
}

bool InputScript::Apply(int frame, InputState& input, UiInput& ui, int screenWidth,
                        int screenHeight, std::string& error) {
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  // Only this frame's events, found by binary search (the events are in frame order), so a run
  // costs the script's length once rather than once per frame.
  const auto [first, last] =
      std::equal_range(mEvents.begin(), mEvents.end(), frame,
                       [](const auto& a, const auto& b) { return FrameOf(a) < FrameOf(b); });
  for (auto it = first; it != last; ++it) {
    const Event& e = *it;
    // The script measures y from the top, the input from the bottom: a fraction of 0.25 in a
    // window 800 high gives 0.75 * 800 = 600.
    const Vector2 at{e.fraction.x * w, (1.0f - e.fraction.y) * h};  // pixels, origin bottom left
    switch (e.kind) {
      case Event::Kind::Tap: {
        std::string why;
        // The object is looked up only now, so the tap lands where it is on this frame. A failure
        // returns at once, and the frame's later events are not fed.
        if (!ui.LocateTap(e.target, screenWidth, screenHeight, mTapAt, why)) {
          error =
              "line " + std::to_string(e.line) + ": frame " + std::to_string(frame) + ": " + why;
          return false;
        }
        input.TouchDown(0, mTapAt);
        break;
      }
      case Event::Kind::TapUp:
        // mTapAt still holds the press position, so the lift matches it even if the object has
        // since moved or gone.
        input.TouchUp(0, mTapAt);
        break;
      case Event::Kind::TouchDown:
        input.TouchDown(0, at);
        break;
      case Event::Kind::TouchMove:
        input.TouchMove(0, at);
        break;
      case Event::Kind::TouchUp:
        input.TouchUp(0, at);
        break;
      case Event::Kind::KeyDown:
        if (e.key != static_cast<int>(KeyCode::Space)) input.KeyDown(static_cast<KeyCode>(e.key));
        break;
      case Event::Kind::KeyUp:
        if (e.key != static_cast<int>(KeyCode::Space)) input.KeyUp(static_cast<KeyCode>(e.key));
        break;
    }
  }
  return true;
}
