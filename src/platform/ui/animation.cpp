/*
 * Reads animation clips from JSON, resolves their tracks to objects and components, and plays one
 * clip at a time by writing interpolated key values into them. Awake has to resolve the targets
 * before a pose can show. Play and SetTrigger start a clip through Begin, and LateUpdate advances
 * it in later frames, with mTime as the clock for both pose and events. An event method may start
 * another clip in the middle of LateUpdate, so the code after such calls compares mPlaying with
 * the index it began with.
 */
#include "platform/ui/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/binding/property_binding.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

using nlohmann::json;

// A clip ends in the first frame whose time is within this of its duration: frame times that
// should add up to the duration exactly fall short by rounding.
static constexpr double kEndTolerance = 1e-4;

float ApplyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::In:
      return t * t;
    case Ease::Out:
      return t * (2.0f - t);
    case Ease::InOut:
      // Two parabolas that meet at t = 0.5, where both give 0.5. At t = 0.25 the first gives
      // 0.125; at t = 0.75 the second gives -1 + 2.5 * 0.75 = 0.875.
      return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::Step:
      // Holds the previous key's value for the whole span and jumps at its end.
      return t < 1.0f ? 0.0f : 1.0f;
    case Ease::OutBack: {
      // Overshoots by about 10% before settling.
      const float c1 = 1.70158f, c3 = c1 + 1.0f, u = t - 1.0f;
      // u runs from -1 to 0, so t = 0 gives 1 - c3 + c1 = 0 and t = 1 gives 1. At t = 0.5 the
      // result is about 1 - 0.338 + 0.425 = 1.088, already past the goal.
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

// ---- Reading clips --------------------------------------------------------------------------

namespace {

// The order here must match the enumerators of Ease, and that of kProperties those of
// AnimatedProperty, because ReadName casts the index to the enum: "inOut" at index 3 becomes
// Ease::InOut.
constexpr const char* kEases[] = {"linear", "in", "out", "inOut", "step", "outBack"};
constexpr const char* kProperties[] = {"alpha", "anchoredPosition", "scale", "rotation", "color"};

// Finds the string's index in `names` and casts it to E. For a non-string or an unknown name it
// reports an error and leaves `out` at its old value.
template <class E, size_t N>
bool ReadName(const json& j, const char* const (&names)[N], E& out, const char* expected,
              ReadContext& ctx) {
  if (j.is_string())
    for (size_t i = 0; i < N; ++i)
      if (j.get<std::string>() == names[i]) {
        out = static_cast<E>(i);
        return true;
      }
  ctx.Expected(expected, j);
  return false;
}

// Fills only as many of the four floats as the property uses: one for alpha and rotation, two for
// a position, three for a scale, four for a colour. Apply reads back the same slots, so the two
// switches must agree.
void ReadKeyValue(const json& j, AnimatedProperty property, float (&v)[4], ReadContext& ctx) {
  switch (property) {
    case AnimatedProperty::Alpha:
    case AnimatedProperty::Rotation:
      ReadValue(j, v[0], ctx);
      break;
    case AnimatedProperty::AnchoredPosition: {
      Vector2 p;
      ReadValue(j, p, ctx);
      v[0] = p.x, v[1] = p.y;
      break;
    }
    case AnimatedProperty::Scale: {
      Vector3 s{1, 1, 1};
      ReadValue(j, s, ctx);
      if (j.is_array() && j.size() == 2) s.z = 1.0f;  // [x, y] keeps z at 1
      v[0] = s.x, v[1] = s.y, v[2] = s.z;
      break;
    }
    case AnimatedProperty::Color: {
      Color c;
      ReadValue(j, c, ctx);
      v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
      break;
    }
  }
}

/// Reads the fields of an object with `read(key, value)`; unknown keys are errors.
template <class F>
void ReadObject(const json& j, const char* what, const char* known, ReadContext& ctx, F read) {
  if (!j.is_object()) return ctx.Expected(what, j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    ReadContext::Scope s(ctx, it.key());
    // `read` returns false only for a key it does not know. A bad value is reported inside the
    // callback, which still returns true so that no second error follows.
    if (!read(it.key(), it.value())) ctx.Error(std::string("unknown field (") + known + ")");
  }
}

void ReadTrack(const json& j, AnimationTrack& track, ReadContext& ctx) {
  // The property decides how key values read, so it is read first.
  if (j.is_object() && j.contains("property")) {
    ReadContext::Scope s(ctx, "property");
    ReadName(j["property"], kProperties, track.property,
             "one of alpha, anchoredPosition, scale, rotation, color", ctx);
  } else if (j.is_object()) {
    ctx.Error("a track needs a \"property\"");
  }
  // nlohmann::json iterates an object's keys in sorted order, so "keys" comes before "property".
  // Without the lookup above, a position such as [10, 20] would be read as the default Alpha. This
  // pass therefore accepts "property" and does nothing with it.
  ReadObject(j, "a track {\"target\", \"property\", \"keys\"}", "target, property, keys", ctx,
             [&](const std::string& key, const json& v) {
               if (key == "target")
                 ReadValue(v, track.target, ctx);
               else if (key == "property") {
               } else if (key == "keys") {
                 // The comma operator reports the error and then returns true, as the field name
                 // itself is known.
                 if (!v.is_array() || v.empty()) return ctx.Expected("an array of keys", v), true;
                 for (size_t i = 0; i < v.size(); ++i) {
                   ReadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
                   AnimationKey k;
                   ReadObject(v[i], "a key {\"time\", \"value\", \"ease\"}", "time, value, ease",
                              ctx, [&](const std::string& kk, const json& kv) {
                                if (kk == "time")
                                  ReadValue(kv, k.time, ctx);
                                else if (kk == "value")
                                  ReadKeyValue(kv, track.property, k.value, ctx);
                                else if (kk == "ease")
                                  ReadName(kv, kEases, k.ease,
                                           "one of linear, in, out, inOut, step, outBack", ctx);
                                else
                                  return false;
                                return true;
                              });
                   // Apply finds keys by binary search, which needs them in time order. Equal
                   // times are allowed and make an instant jump, since the search steps past both
                   // keys at once.
                   if (!track.keys.empty() && k.time < track.keys.back().time)
                     ctx.Error("keys must be in time order");
                   track.keys.push_back(k);
                 }
               } else
                 return false;
               return true;
             });
}

}  // namespace

void ReadValue(const json& j, AnimationClip& clip, ReadContext& ctx) {
  bool hasDuration = false;
  ReadObject(j, "a clip {\"name\", \"tracks\", ...}",
             "name, trigger, loop, duration, onEnd, tracks, events", ctx,
             [&](const std::string& key, const json& v) {
               if (key == "name")
                 ReadValue(v, clip.name, ctx);
               else if (key == "trigger")
                 ReadValue(v, clip.trigger, ctx);
               else if (key == "loop")
                 ReadValue(v, clip.loop, ctx);
               else if (key == "duration")
                 hasDuration = true, ReadValue(v, clip.duration, ctx);
               else if (key == "onEnd")
                 ReadValue(v, clip.onEnd, ctx);
               else if (key == "tracks") {
                 if (!v.is_array()) return ctx.Expected("an array of tracks", v), true;
                 // Tracks are read in place. An entry that is not an object keeps its default
                 // fields and has no keys, so Apply skips it.
                 clip.tracks.resize(v.size());
                 for (size_t i = 0; i < v.size(); ++i) {
                   ReadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
                   ReadTrack(v[i], clip.tracks[i], ctx);
                 }
               } else if (key == "events") {
                 if (!v.is_array()) return ctx.Expected("an array of events", v), true;
                 for (size_t i = 0; i < v.size(); ++i) {
                   ReadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
                   AnimationEvent e;
                   ReadObject(v[i], "an event {\"time\", \"method\"}", "time, method", ctx,
                              [&](const std::string& ek, const json& ev) {
                                if (ek == "time")
                                  ReadValue(ev, e.time, ctx);
                                else if (ek == "method")
                                  ReadValue(ev, e.method, ctx);
                                else
                                  return false;
                                return true;
                              });
                   clip.events.push_back(e);
                 }
               } else
                 return false;
               return true;
             });
  // A value that is not an object has already been reported by ReadObject, so the missing name is
  // not reported on top.
  if (clip.name.empty() && j.is_object()) ctx.Error("a clip needs a \"name\"");
  // A flag rather than a test for 0, so that an authored duration of 0 is kept. Otherwise the
  // latest time counts: a last key at 0.25 and an event at 0.4 give 0.4.
  if (!hasDuration) {
    for (const AnimationTrack& t : clip.tracks)
      if (!t.keys.empty()) clip.duration = std::max(clip.duration, t.keys.back().time);
    for (const AnimationEvent& e : clip.events) clip.duration = std::max(clip.duration, e.time);
  }
  // FireEvents calls methods in list order, so events falling in the same frame run in time order
  // only if the list is sorted. Events with equal times have no guaranteed order.
  std::sort(clip.events.begin(), clip.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

// ---- Playing --------------------------------------------------------------------------------

void Animation::DescribeFields(FieldTable<Animation>& t) {
  t.Add("clips", &Animation::clips)
      .Add("defaultClip", &Animation::defaultClip)
      .Add("unscaledTime", &Animation::unscaledTime);
}

namespace {
// Follows a '/'-separated path, taking the first direct child of each name, and returns null once
// a step finds none. For "Panel/Title" the first pass takes characters 0 to 5, the second starts
// at 6 and ends at 11, the path's size. An empty path gives the root.
GameObject* FindChildPath(GameObject& root, const std::string& path) {
  GameObject* o = &root;
  size_t begin = 0;
  while (o && begin < path.size()) {
    const size_t end = std::min(path.find('/', begin), path.size());
    const std::string_view name(path.data() + begin, end - begin);
    GameObject* next = nullptr;
    for (int i = 0; i < o->childCount() && !next; ++i)
      if (o->GetChild(i)->name() == name) next = o->GetChild(i);
    o = next;
    begin = end + 1;
  }
  return o;
}
}  // namespace

// Looks everything up once, so that playing needs no searches. A child added afterwards is not
// picked up by tracks already resolved.
void Animation::Awake() {
  const std::string where =
      "UI: object \"" + HierarchyPath(*gameObject()) + "\": Animation clip \"";
  for (AnimationClip& clip : clips) {
    for (AnimationTrack& t : clip.tracks) {
      t.object = t.target.empty() ? gameObject() : FindChildPath(*gameObject(), t.target);
      if (!t.object) {
        gameObject()->host().log().Error(where + clip.name + "\": no child \"" + t.target + "\"");
        continue;
      }
      t.rect = t.object->GetComponent<RectTransform>();
      t.graphic = t.object->GetComponent<Graphic>();
      t.group = t.object->GetComponent<CanvasGroup>();
      // Scale and rotation are written to the Transform, so they need no further component.
      const bool ok = t.property == AnimatedProperty::AnchoredPosition ? t.rect != nullptr
                      : t.property == AnimatedProperty::Color          ? t.graphic != nullptr
                      : t.property == AnimatedProperty::Alpha          ? (t.group || t.graphic)
                                                                       : true;
      if (!ok) {
        gameObject()->host().log().Error(
            where + clip.name + "\": \"" + t.object->name() + "\" has no " +
            (t.property == AnimatedProperty::AnchoredPosition ? "RectTransform"
             : t.property == AnimatedProperty::Color          ? "Image or Text"
                                                              : "CanvasGroup, Image or Text") +
            " to animate");
        // A null object makes Apply pass over this track while the clip's other tracks still play.
        t.object = nullptr;
      }
    }
  }
}

void Animation::OnEnable() {
  if (!defaultClip.empty()) Play(defaultClip);
}

bool Animation::Play(std::string_view name) {
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name != name) continue;
    Begin(i);
    return true;
  }
  const std::string key = "clip:" + std::string(name);
  // Each problem is logged once per component. The "clip:" prefix keeps a clip name apart from an
  // equal method name, which Call stores under "method:".
  if (std::find(mReported.begin(), mReported.end(), key) == mReported.end()) {
    mReported.push_back(key);
    gameObject()->host().log().Error("UI: object \"" + HierarchyPath(*gameObject()) +
                                     "\": Animation has no clip \"" + std::string(name) + "\"");
  }
  return false;
}

void Animation::SetTrigger(std::string_view name) {
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].trigger != name) continue;
    Begin(i);
    return;
  }
  Play(name);
}

// The view points into the clip's own name, so it must not be kept across changes to `clips`.
std::string_view Animation::playing() const {
  return mPlaying == kNone ? std::string_view() : std::string_view(clips[mPlaying].name);
}

// Shows the first pose at once and notes the frame, so that LateUpdate does not add this frame's
// time to a clip that began in it. A clip replaced here is dropped without its onEnd call.
void Animation::Begin(size_t clip) {
  mPlaying = clip;
  mTime = 0.0;
  mStartFrame = gameObject()->host().time().frameCount;
  Apply(clips[clip], 0.0f);
}

void Animation::LateUpdate() {
  if (mPlaying == kNone || gameObject()->host().time().frameCount == mStartFrame) return;
  const size_t index = mPlaying;
  const AnimationClip& clip = clips[index];
  const double from = mTime;
  mTime += unscaledTime ? gameObject()->host().time().unscaledDeltaTime
                        : gameObject()->host().time().deltaTime;
  // A looping clip of zero length takes the path below and ends, because fmod by 0 would give NaN.
  if (clip.loop && clip.duration > 0.0f) {
    const double d = clip.duration;
    // A step across the end is split in two. With d = 1, from = 0.9 and a step of 0.3, the events
    // after 0.9 up to 1 run first, mTime wraps to 0.2, and the events from 0 to 0.2 follow.
    FireEvents(clip, from, std::min(mTime, d));
    // If an event started a clip, Begin has set mTime back to 0, so this test fails and the wrap
    // is left out.
    if (mTime >= d) {
      mTime = std::fmod(mTime, d);
      FireEvents(clip, -1.0, mTime);
    }
    // A different clip started by an event has already shown its first pose, which this clip must
    // not overwrite.
    if (mPlaying == index) Apply(clip, static_cast<float>(mTime));
    return;
  }
  // With a duration of 0.3, a time of 0.29995 already ends the clip. Setting mTime to the duration
  // then gives the exact final pose.
  const bool ends = mTime + kEndTolerance >= clip.duration;
  if (ends) mTime = clip.duration;
  // The pose comes before the events, so that a clip started by an event is not overwritten by
  // this one.
  Apply(clip, static_cast<float>(mTime));
  FireEvents(clip, from, ends ? mTime + kEndTolerance : mTime);
  // When an event has switched to a different clip, this one's onEnd is not called.
  if (ends && mPlaying == index) {
    mPlaying = kNone;  // before the call: the method may start another clip
    if (!clip.onEnd.empty()) Call(clip.onEnd);
  }
}

// Events with from < time <= to run (from < 0 includes time 0); each may change what plays.
void Animation::FireEvents(const AnimationClip& clip, double from, double to) {
  for (const AnimationEvent& e : clip.events) {
    const double t = e.time;
    // The window leaves out its start and includes its end, so neighbouring frames never run an
    // event twice: one at 0.2 belongs to the step 0.1 to 0.2, not to 0.2 to 0.3.
    if ((from < 0.0 ? t >= 0.0 : t > from) && t <= to) Call(e.method);
  }
}

void Animation::Apply(const AnimationClip& clip, float t) {
  for (const AnimationTrack& track : clip.tracks) {
    if (!track.object || track.keys.empty()) continue;
    // The value at t between the keys around it.
    float v[4];
    const auto& keys = track.keys;
    // The first key later than t. At a key's exact time that key is already the left one of the
    // pair.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const AnimationKey& k) { return time < k.time; });
    // Before the first key and from the last key on, the nearest key's value holds.
    if (next == keys.begin() || next == keys.end()) {
      const AnimationKey& k = next == keys.begin() ? keys.front() : keys.back();
      std::copy(std::begin(k.value), std::end(k.value), v);
    } else {
      const AnimationKey& a = *(next - 1);
      const AnimationKey& b = *next;
      const float span = b.time - a.time;
      // The easing is that of the key being approached. Between keys at 1 s and 2 s with values 0
      // and 10, t = 1.5 with Ease::In gives u = 0.25 and a value of 2.5. OutBack takes u above 1,
      // so values can pass their key.
      const float u = ApplyEase(b.ease, span > 0.0f ? (t - a.time) / span : 1.0f);
      for (int i = 0; i < 4; ++i) v[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
    }
    Transform& tf = track.object->transform();
    switch (track.property) {
      case AnimatedProperty::Alpha:
        // A group wins over a graphic, fading the whole subtree instead of one element. Awake
        // dropped tracks with neither, so the graphic needs no null test.
        if (track.group)
          track.group->alpha = v[0];
        else
          track.graphic->color.a = v[0];
        break;
      case AnimatedProperty::AnchoredPosition:
        track.rect->anchoredPosition = {v[0], v[1]};
        break;
      case AnimatedProperty::Scale:
        tf.SetLocalScale({v[0], v[1], v[2]});
        break;
      case AnimatedProperty::Rotation:
        tf.SetLocalRotation(v[0]);
        break;
      case AnimatedProperty::Color:
        track.graphic->color = {v[0], v[1], v[2], v[3]};
        break;
    }
  }
}

void Animation::Call(const std::string& method) {
  if (method.empty()) return;
  bool handled = false;
  // By index, and re-checking the object: a method may deactivate or destroy it.
  for (size_t i = 0; i < gameObject()->components().size(); ++i) {
    Component* c = gameObject()->components()[i].get();
    if (c->destroyed()) continue;
    // The call stands to the left of ||, so every receiver gets the event; the other way round,
    // the first to handle it would cut off the rest.
    if (auto* r = dynamic_cast<AnimationEventReceiver*>(c))
      handled = r->OnAnimationEvent(method) || handled;
  }
  if (handled) return;
  const std::string key = "method:" + method;
  if (std::find(mReported.begin(), mReported.end(), key) != mReported.end()) return;
  mReported.push_back(key);
  gameObject()->host().log().Error("UI: object \"" + HierarchyPath(*gameObject()) +
                                   "\": no component handles the animation event \"" + method +
                                   "\"");
}
