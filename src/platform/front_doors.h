// The game's static front doors to the running engine: log, clock, input, resources, layers,
// the persistent store and object removal. They live here, above the engine, so the types
// behind them (Log, TimeState, InputState, Assets, Store) do not depend on the engine. Each
// answers a neutral value when no engine runs.
#pragma once

#include <string>
#include <string_view>

#include "platform/input/input.h"

class Component;
class GameObject;
class Object;

class Debug {
 public:
  static void Log(std::string_view text);
  static void LogError(std::string_view text);
  /// An error in content found in play (Log::ContentError): a run of one level stops on it.
  static void LogContentError(std::string_view text);
};

/// Zero when no engine runs.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static float realtimeSinceStartup();
  static int frameCount();
};

/// This frame's input as the game sees it: keys and touches that a handler of the input step
/// claimed (a button under the finger, an advert being closed) are left out. Nothing is held
/// when no engine runs.
class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  /// Unclaimed touches only; GetTouch(0 .. touchCount() - 1) lists them in order.
  static int touchCount();
  static Touch GetTouch(int index);
};

/// Resource objects by name and type; nullptr when missing.
class Resources {
 public:
  template <class T>
  static T* Load(const std::string& name) {
    return dynamic_cast<T*>(LoadObject(name));
  }
  static Object* LoadObject(const std::string& name);
};

class LayerMask {
 public:
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
};

/// The persistent store of the running engine.
class PlayerPrefs {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void Save();
};

/// Removal and keeping of objects of the running engine (see Engine::Destroy).
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);
