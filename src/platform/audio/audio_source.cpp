/*
 * Forwards playback to the engine's audio service, passing the source itself so that the service
 * can tell whose sounds to stop or query. Starting needs a clip and an active, enabled source; the
 * enable and disable hooks start and stop playback accordingly.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"

void AudioSource::Play() {
  if (!clip || !isActiveAndEnabled()) return;
  engine().audio().Play(*this, clip, volume, loop, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& shot, float volumeScale) {
  if (!shot || !isActiveAndEnabled()) return;
  engine().audio().Play(*this, shot, volume * volumeScale, false, true);
}

void AudioSource::Stop() {
  if (gameObject()) engine().audio().Stop(*this);
}

bool AudioSource::isPlaying() const {
  return gameObject() && engine().audio().IsPlaying(*this);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}
