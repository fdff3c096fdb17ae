// The game's static front doors to the running engine: log, clock, input, resources, layers
// and object removal (the persistent store is Engine::store()). They live here, above the
// engine, so the types behind them (Log, TimeState, InputState, Assets) do not depend on the
// engine. Each answers a neutral value when no engine runs.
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
  static void LogWarning(std::string_view text);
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

/// Removal and keeping of objects of the running engine (see Engine::Destroy).
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);
