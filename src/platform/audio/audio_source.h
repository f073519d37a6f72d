#pragma once
// A sound source on an object: plays its clip (Play/Stop) and overlapping one-shots. Playback goes
// through the engine's Audio service: the audio device when one is open, else the silent null
// backend that keeps the same timing (see audio.h).
//
// A source plays only while it is enabled and its object is active; hiding, disabling or destroying
// it stops everything it plays.
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/objects/component.h"

class AudioSource : public Component {
 public:
  COMPONENT_CLONE(AudioSource)

  std::shared_ptr<const AudioClip> clip;
  float volume = 1;  // 0..1
  bool loop = false;
  bool playOnAwake =
      false;  // Play() whenever the source becomes enabled and active, first time too

  // Plays `clip` from its start, ending what this source's clip was playing (not its one-shots).
  // Nothing happens without a clip or while the source is disabled or hidden.
  void Play();
  // Plays another clip over whatever this source plays; `clip` and `loop` are unchanged.
  void PlayOneShot(const std::shared_ptr<const AudioClip>& shot, float volumeScale = 1);
  // Ends the clip and every one-shot of this source.
  void Stop();
  // The clip or a one-shot is still sounding.
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
};
