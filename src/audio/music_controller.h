// MusicController: the game's background music, one per program run, kept across scene
// changes and reached through Instance. Pausing and muting only fade the volume; the music
// itself never stops.
#pragma once

#include "platform/loader.h"
#include "platform/object.h"

class MusicController : public Component {
 public:
  static void DescribeFields(FieldTable<MusicController>& t);

  /// The live music controller, or nullptr.
  static MusicController* Instance() { return msInstance; }

  // Static operations; each does nothing when no controller exists.
  static void PauseMusic();
  static void ResumeMusic();
  static void SetMuted(bool muted);
  /// True when a controller exists and its music is muted.
  static bool IsMuted();

  bool musicPaused() const { return m_MusicPaused; }
  void SetMusicPaused(bool paused) { m_MusicPaused = paused; }
  bool musicMuted() const { return m_MusicMuted; }
  void SetMusicMuted(bool muted) { m_MusicMuted = muted; }

 protected:
  /// Becomes the Instance (kept across scene changes) or, when one exists, destroys its
  /// whole object.
  void Awake() override;
  void OnDestroy() override;

 private:
  static MusicController* msInstance;  // non-owning

  bool m_MusicPaused = false;
  bool m_MusicMuted = false;
};
