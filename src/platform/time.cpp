/*
 * Answers the static time queries from the current engine's TimeState, looked up anew on each
 * call, and gives zero when no engine is current, so a caller needs no check first.
 */
#include "platform/time.h"

#include "platform/engine.h"

static const TimeState* CurrentTime() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &e->time() : nullptr;
}

float Time::deltaTime() { const TimeState* t = CurrentTime(); return t ? t->deltaTime : 0.0f; }
float Time::unscaledDeltaTime() { const TimeState* t = CurrentTime(); return t ? t->unscaledDeltaTime : 0.0f; }
float Time::time() { const TimeState* t = CurrentTime(); return t ? t->time : 0.0f; }
float Time::realtimeSinceStartup() { const TimeState* t = CurrentTime(); return t ? t->realtimeSinceStartup : 0.0f; }
int Time::frameCount() { const TimeState* t = CurrentTime(); return t ? t->frameCount : 0; }
