/*
 * Turns the game's audio requests into JSON lines. listenToSounds registers the two printers with
 * the audio seam. The runner then sets the tick and the mute flag, file-level state that both
 * printers read on every request.
 */
#include "tools/sim/sim_sounds.h"

#include "audio/audio_requests.h"
#include "tools/sim/sim_report.h"

namespace {

int soundEventTick = 0;
bool soundEventsMuted = false;

void printSoundEvent(const SoundRequest& r) {
  // Muted requests are dropped, not held back.
  if (soundEventsMuted) return;
  SimJson event;
  event["event"] = "sound";
  event["tick"] = soundEventTick;
  event["id"] = r.soundId;
  event["loudness"] = r.loudness;
  // In decibels, exactly as applied: 0 = full, -100 = silence.
  event["gain"] = static_cast<double>(r.gainHundredths) / 100.0;
  event["pitch"] = r.pitch;
  printEvent(event);
}

void printMusicEvent(int order) {
  if (soundEventsMuted) return;
  SimJson event;
  event["event"] = "music";
  event["tick"] = soundEventTick;
  event["order"] = order;
  printEvent(event);
}

}  // namespace

void listenToSounds() { setAudioRequestListeners(printSoundEvent, printMusicEvent); }

void setSoundEventTick(int tick) { soundEventTick = tick; }

void setSoundEventsMuted(bool muted) { soundEventsMuted = muted; }
