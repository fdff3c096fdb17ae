/*
 * Forwards static calls to the running engine's log, clock, input, assets and object handling. The
 * engine is looked up anew on every call and no pointer to it is kept, so calls follow whichever
 * engine is current. Log calls do nothing without an engine, and the getters fall back to a
 * neutral value. Destroy and DontDestroyOnLoad go through Engine::Current() instead and make no
 * null check of their own.
 */
#include "platform/front_doors.h"

#include "platform/engine.h"
#include "platform/scene/assets.h"

namespace {
const TimeState* CurrentTime() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &e->time() : nullptr;
}

const InputState* CurrentInput() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &e->input() : nullptr;
}

// The unclaimed touch at `index` among the unclaimed ones, or null.
const Touch* UnclaimedTouch(const InputState& s, int index) {
  // The index drops only on unclaimed touches, because && skips the decrement for claimed ones.
  // With fingers 4 (claimed), 7 and 9 and index 1, finger 4 is passed over, 7 lowers the index to
  // 0 and 9 is returned. The pointer leads into the state's own vector, so it must not outlive a
  // change to the touches.
  for (const Touch& t : s.touches())
    if (!s.IsTouchClaimed(t.fingerId) && index-- == 0) return &t;
  return nullptr;
}
}  // namespace

// ---- Log ------------------------------------------------------------------------------------

void Debug::Log(std::string_view text) {
  if (Engine* e = Engine::CurrentOrNull()) e->log().Info(text);
}

void Debug::LogWarning(std::string_view text) {
  if (Engine* e = Engine::CurrentOrNull()) e->log().Warn(text);
}

void Debug::LogError(std::string_view text) {
  if (Engine* e = Engine::CurrentOrNull()) e->log().Error(text);
}

void Debug::LogContentError(std::string_view text) {
  if (Engine* e = Engine::CurrentOrNull()) e->log().ContentError(text);
}

// ---- Time -----------------------------------------------------------------------------------

float Time::deltaTime() {
  const TimeState* t = CurrentTime();
  return t ? t->deltaTime : 0.0f;
}
float Time::unscaledDeltaTime() {
  const TimeState* t = CurrentTime();
  return t ? t->unscaledDeltaTime : 0.0f;
}
float Time::time() {
  const TimeState* t = CurrentTime();
  return t ? t->time : 0.0f;
}
float Time::realtimeSinceStartup() {
  const TimeState* t = CurrentTime();
  return t ? t->realtimeSinceStartup : 0.0f;
}
int Time::frameCount() {
  const TimeState* t = CurrentTime();
  return t ? t->frameCount : 0;
}

// ---- Input ----------------------------------------------------------------------------------

bool Input::GetKey(KeyCode key) {
  const InputState* s = CurrentInput();
  return s && s->GetKey(key) && !s->IsKeyClaimed(key);
}

bool Input::GetKeyDown(KeyCode key) {
  const InputState* s = CurrentInput();
  return s && s->GetKeyDown(key) && !s->IsKeyClaimed(key);
}

bool Input::GetKeyUp(KeyCode key) {
  const InputState* s = CurrentInput();
  // A claim lasts through the frame its key goes up in, so the release of a claimed press stays
  // hidden along with the press.
  return s && s->GetKeyUp(key) && !s->IsKeyClaimed(key);
}

int Input::touchCount() {
  const InputState* s = CurrentInput();
  if (!s) return 0;
  int n = 0;
  // Must filter exactly as UnclaimedTouch does, or indices below this count could find no touch.
  for (const Touch& t : s->touches()) n += s->IsTouchClaimed(t.fingerId) ? 0 : 1;
  return n;
}

Touch Input::GetTouch(int index) {
  const InputState* s = CurrentInput();
  const Touch* t = s && index >= 0 ? UnclaimedTouch(*s, index) : nullptr;
  // The fallback has finger 0 and phase Began, just as a real touch might, so callers must keep
  // the index below touchCount() rather than inspect the result.
  return t ? *t : Touch{};
}

// ---- Resources and layers -------------------------------------------------------------------

Object* Resources::LoadObject(const std::string& name) {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->assets().LoadResource(name) : nullptr;
}

int LayerMask::NameToLayer(std::string_view name) {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->assets().NameToLayer(name) : -1;
}

std::string LayerMask::LayerToName(int layer) {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->assets().LayerToName(layer) : std::string();
}

// ---- Objects --------------------------------------------------------------------------------

void Destroy(GameObject* object) {
  Engine::Current().Destroy(object);
}
void Destroy(Component* component) {
  Engine::Current().Destroy(component);
}
void DontDestroyOnLoad(GameObject* object) {
  Engine::Current().DontDestroyOnLoad(object);
}
