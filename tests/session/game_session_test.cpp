/*
 * Checks that GameSession keeps one instance, moves it to the persistent scene and clears Instance
 * when that object or the engine goes. A later session gives way to the first one.
 */
#include "session/game_session.h"

#include <gtest/gtest.h>

#include "support/game_assets.h"

TEST(GameSessionObject, SecondSessionDestroysItselfAndTheFirstStays) {
  GameAssets game;
  auto engine = game.StartEngine();
  ASSERT_NE(engine->scenes().LoadSceneImmediate(1, LoadSceneMode::Single), nullptr);
  EXPECT_EQ(GameSession::Instance(), nullptr);

  GameObject* first = engine->CreateObject("Session");
  GameSession* session = first->AddComponent<GameSession>();
  EXPECT_EQ(GameSession::Instance(), session);
  EXPECT_EQ(first->scene(), engine->scenes().persistentScene());

  GameObject* second = engine->CreateObject("Session 2");
  second->AddComponent<GameSession>();
  EXPECT_TRUE(second->destroyed());
  // This frame gives the duplicate's removal time to finish. Its teardown must not clear Instance,
  // which belongs to the first session.
  engine->Frame(1.0f / 60.0f);
  EXPECT_EQ(GameSession::Instance(), session);

  // It survives a scene replacement; destroying it clears the Instance.
  ASSERT_NE(engine->scenes().LoadSceneImmediate(2, LoadSceneMode::Single), nullptr);
  engine->Frame(1.0f / 60.0f);
  EXPECT_EQ(GameSession::Instance(), session);
  engine->Destroy(first);
  engine->Frame(1.0f / 60.0f);
  EXPECT_EQ(GameSession::Instance(), nullptr);
}

TEST(GameSessionObject, NestedSessionKeepsItsRootAlive) {
  GameAssets game;
  auto engine = game.StartEngine();
  ASSERT_NE(engine->scenes().LoadSceneImmediate(1, LoadSceneMode::Single), nullptr);
  GameObject* root = engine->CreateObject("Root");
  GameObject* child = engine->CreateObject("Session", root);
  child->AddComponent<GameSession>();
  // The session sits on a child, yet the top of its hierarchy has moved. Left in the level scene,
  // the root would take the session with it at the next scene replacement.
  EXPECT_EQ(root->scene(), engine->scenes().persistentScene());
  engine.reset();
  EXPECT_EQ(GameSession::Instance(), nullptr);
}
