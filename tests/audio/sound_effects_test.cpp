/*
 * Checks that sound requests reach the sound service only while the active player object exists,
 * by calling Play before, during and after its life.
 */
#include "audio/sound_effects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/game_assets.h"
#include "support/service_recorders.h"

using ::testing::ElementsAre;

TEST(SoundEffectPlayer, PlaysByIdOnlyWhileAPlayerObjectExists) {
  GameAssets game;
  auto engine = game.StartEngine();
  ServiceRecorders services{*engine};
  ASSERT_NE(engine->scenes().LoadSceneImmediate(1, LoadSceneMode::Single), nullptr);

  SoundEffects::Play("Button");  // no player yet
  GameObject* player = engine->CreateObject("SfxPlayer");
  player->AddComponent<SoundEffects>();
  engine->CreateObject("Another")->AddComponent<SoundEffects>();  // stays inert
  SoundEffects::Play("Button");
  SoundEffects::Play("");
  SoundEffects::Play("LevelSelected");
  // The second component is still present but does not take over, so the last request is dropped.
  engine->Destroy(player);
  engine->Frame(1.0f / 60.0f);
  SoundEffects::Play("Button");

  // Two of the five requests remain; the empty id is dropped even with a player.
  EXPECT_THAT(services.sfx->played, ElementsAre("Button", "LevelSelected"));
}
