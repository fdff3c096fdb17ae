// The whole game played with a gamepad alone, through SDL's own controller path: a virtual game
// controller is attached to an offscreen window, and the buttons of the gamepad flow's script
// (tests/scenarios/gamepad-whole-flow.input) are set on it frame by frame, so every press comes
// into the game as SDL's controller events do from a real pad.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"
#include "flow/game_manager.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/store/store.h"
#include "session/player_state.h"
#include "support/temp_dir.h"

namespace {

struct ButtonEvent {
  SDL_GameControllerButton button;
  bool down;
};

/// The script's button lines by frame.
std::map<int, std::vector<ButtonEvent>> ReadButtons(const std::string& path, std::string& error) {
  const std::map<std::string, SDL_GameControllerButton> names{
      {"A", SDL_CONTROLLER_BUTTON_A},
      {"B", SDL_CONTROLLER_BUTTON_B},
      {"DPadUp", SDL_CONTROLLER_BUTTON_DPAD_UP},
      {"DPadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      {"DPadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
      {"DPadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
      {"LeftShoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
      {"RightShoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}};
  std::map<int, std::vector<ButtonEvent>> out;
  std::ifstream in(path);
  if (!in) error = "cannot read " + path;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const nlohmann::json j = nlohmann::json::parse(line);
    const auto name = names.find(j.value("button", ""));
    if (name == names.end()) {
      error = path + ": not a button line: " + line;
      break;
    }
    out[j["frame"].get<int>()].push_back({name->second, j["down"].get<bool>()});
  }
  return out;
}

TEST(GamepadFlow, ConsentAWonLevelAndBackToTheMenuWithTheGamepadAlone) {
  std::string error;
  const auto buttons = ReadButtons("tests/scenarios/gamepad-whole-flow.input", error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_FALSE(buttons.empty());

  TempDir data;
  const std::string dataDir = data.path().string();
  const char* argv[] = {"innerline", "--headless", "--data-dir", dataDir.c_str()};
  std::optional<Options> options = ParseOptions(4, argv, error);
  ASSERT_TRUE(options) << error;

  // A window that is not scripted, so it opens the game controller; the offscreen window never
  // has the focus, and SDL holds controller events back without it unless told otherwise.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SdlBackendConfig config;
  config.width = 360;
  config.height = 640;
  config.offscreen = true;
  config.resizable = false;
  config.fixedDt = 1.0f / 60.0f;
  std::unique_ptr<SdlBackend> backend = SdlBackend::Create(config, error);
  if (!backend) GTEST_SKIP() << "no GL context can be created here: " << error;
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr) << SDL_GetError();

  {
    GameApp app(*options);
    ASSERT_EQ(app.Start(std::move(backend)), 0);
    for (int frame = 1; frame <= 720; ++frame) {
      if (auto it = buttons.find(frame); it != buttons.end())
        for (const ButtonEvent& b : it->second)
          SDL_JoystickSetVirtualButton(pad, b.button, b.down ? SDL_PRESSED : SDL_RELEASED);
      ASSERT_TRUE(app.Tick()) << "frame " << frame;
    }
    ASSERT_NE(GameManager::Instance(), nullptr);
    const GameObject* screen = GameManager::Instance()->ActiveScreen();
    EXPECT_EQ(screen ? screen->name() : "none", "MainMenu");
    ASSERT_NE(PlayerState::Instance(), nullptr);
    EXPECT_EQ(PlayerState::Instance()->levelProgress(), 1);
    EXPECT_EQ(app.engine().store().GetInt("PrivacyPolicyAccepted"), 1);
    EXPECT_EQ(app.engine().store().GetInt("PrivacyPolicyDataConsentGiven"), 1);
    EXPECT_EQ(app.Finish(), 0);
  }
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
}

}  // namespace
