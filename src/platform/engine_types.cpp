/*
 * Binds engine component classes to the type names content uses for them, then passes the same
 * registry on for the UI types. Each string stands on its own: renaming a class leaves content
 * readable, while changing a string breaks content that names it.
 */
#include "platform/engine_types.h"

#include "platform/audio/audio_source.h"
#include "platform/binding/view_model_holder.h"
#include "platform/physics/physics.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/scene/fields.h"
#include "platform/ui/register.h"

void RegisterEngineTypes(ComponentRegistry& r) {
  r.Register<MeshFilter>("MeshFilter");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<SpriteRenderer>("SpriteRenderer");
  r.Register<TrailRenderer>("TrailRenderer");
  r.Register<ParticleEmitter>("ParticleEmitter");
  r.Register<Camera>("Camera");
  r.Register<PolygonCollider2D>("PolygonCollider2D");
  r.Register<CircleCollider2D>("CircleCollider2D");
  r.Register<BoxCollider2D>("BoxCollider2D");
  r.Register<Rigidbody2D>("Rigidbody2D");
  r.Register<AudioSource>("AudioSource");
  r.Register<ViewModelHolder>("ViewModelHolder");
  RegisterUiTypes(r);
}
