// Animation: plays authored clips on a UI object and its children. A clip animates alpha,
// anchored position, scale, rotation or colour through keyframes with easing; a trigger name
// starts a clip, a default clip starts each time the object becomes active, and events at set
// times or at a clip's end call a named method on the object's components.
//
//   {"type": "Animation", "defaultClip": "Show", "clips": [
//     {"name": "Show", "tracks": [
//       {"property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 0.3, "value": 1}]}]},
//     {"name": "Hide", "trigger": "Hide", "onEnd": "OnHideComplete", "tracks": [
//       {"target": "Panel", "property": "scale",
//        "keys": [{"time": 0, "value": [1, 1]}, {"time": 0.25, "value": [0, 0], "ease": "in"}]}]}]}
//
// Timing: a clip started in frame N shows its first pose in frame N and advances by each later
// frame's time (game time, or real time with "unscaledTime"), after every Update of the frame;
// its end event runs in the first frame whose clip time reaches the clip's duration.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

template <class T>
class FieldTable;
class ReadContext;
class CanvasGroup;
class Graphic;
class RectTransform;

/// A component that wants animation events implements this; the method names are its own.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  /// Runs the method named `method`; false when this component has no method of that name.
  virtual bool OnAnimationEvent(std::string_view method) = 0;
};

/// How a value moves from the previous key to a key.
enum class Ease { Linear, In, Out, InOut, Step, OutBack };
/// Eased progress for t in [0, 1].
float ApplyEase(Ease ease, float t);

enum class AnimatedProperty { Alpha, AnchoredPosition, Scale, Rotation, Color };

struct AnimationKey {
  float time = 0.0f;  // seconds from the clip's start
  float value[4] = {0, 0, 0, 0};
  Ease ease = Ease::Linear;
};

struct AnimationTrack {
  std::string target;  // child path from the animated object ("Panel/Title"); empty: itself
  AnimatedProperty property = AnimatedProperty::Alpha;
  std::vector<AnimationKey> keys;  // in time order
  // Resolved when the component wakes; all non-owning, null when missing.
  GameObject* object = nullptr;
  RectTransform* rect = nullptr;
  Graphic* graphic = nullptr;
  CanvasGroup* group = nullptr;
};

struct AnimationEvent {
  float time = 0.0f;
  std::string method;
};

struct AnimationClip {
  std::string name;
  std::string trigger;  // the trigger that starts it; a trigger without a clip of its own
                        // starts the clip of its name
  bool loop = false;
  float duration = 0.0f;  // seconds; authored or the last key or event time
  std::string onEnd;      // method called when a clip that does not loop ends; empty: none
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;
};

void ReadValue(const nlohmann::json& j, AnimationClip& out, ReadContext& ctx);

class Animation : public Component {
 public:
  std::vector<AnimationClip> clips;
  /// Started each time the object becomes active; empty: none.
  std::string defaultClip;
  /// Real time instead of game time.
  bool unscaledTime = false;

  /// Whether any clip is assigned.
  bool hasClips() const { return !clips.empty(); }
  /// Starts the clip of trigger `name` from its beginning (replacing the one playing).
  void SetTrigger(std::string_view name);
  /// Starts the clip named `name` from its beginning; false when there is none.
  bool Play(std::string_view name);
  /// The playing clip's name, empty when none plays.
  std::string_view playing() const;
  /// Seconds into the playing clip.
  float clipTime() const { return static_cast<float>(mTime); }

  static void DescribeFields(FieldTable<Animation>& t);

 protected:
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void Begin(size_t clip);
  void Apply(const AnimationClip& clip, float t);
  void FireEvents(const AnimationClip& clip, double from, double to);
  void Call(const std::string& method);

  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t mPlaying = kNone;
  double mTime = 0.0;                  // seconds into the playing clip
  int mStartFrame = -1;                // the frame the clip started in: it does not advance then
  std::vector<std::string> mReported;  // problems already logged
};
