#pragma once
// The stored configuration: display mode, shadow quality and sound, kept
// between runs as 24 little-endian bytes in the user's configuration folder,
// followed by the two volumes (files of older games end after the 24 bytes).
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/audio_settings.h"  // maxVolume

// The record, stored as eight signed 32-bit little-endian integers in this order.
struct Configuration {
  int32_t width = 640;       // display mode width, pixels; 0 = windowed play
  int32_t height = 480;      // display mode height, pixels; 0 = windowed play
  int32_t bits = 32;         // the chosen display mode's bits (32 or 0)
  int32_t refresh = 0;       // the chosen display mode's refresh rate, Hz
  int32_t shadowChoice = 2;  // index into shadowChoices, 0..3
  int32_t soundOn = 1;       // 0 no sound, otherwise sound
  int32_t musicVolume = 100;    // percent, 0..100
  int32_t effectsVolume = 100;  // percent, 0..100
};
constexpr size_t configurationSize = 24;  // bytes of the original record, up to soundOn
constexpr size_t storedConfigurationSize = 32;  // with the volumes after them

// One entry of the launcher's shadow list and what it turns on.
struct ShadowChoice {
  char text[64];   // the list's text
  int lightCount;  // lights drawn: 1, 2, 4 or 12
  int shadowsOn;   // shadow volumes drawn
};
extern const ShadowChoice shadowChoices[4];

// The record of this run: read at start, changed by the launcher.
extern Configuration configuration;

// The record from `size` stored bytes: they overwrite the leading bytes of the
// defaults (a short file keeps the defaults after it, so a file of 24 bytes
// plays at full volume; bytes past 32 are ignored). A shadowChoice outside
// 0..3 falls back to the default; a volume outside 0..100 to the nearest end.
Configuration decodeConfiguration(const uint8_t* bytes, size_t size);
void encodeConfiguration(const Configuration& config, uint8_t bytes[storedConfigurationSize]);

// "$XDG_CONFIG_HOME/Fernwick/Tumblefolk/configf", "~/.config/..." when that is
// unset or not absolute; empty when not even HOME says where home is.
std::string configurationPath();

// Defaults, then the stored file if it can be read, then applyConfiguration.
// A missing or unreadable file leaves the defaults.
void readConfiguration();
// The settings of the run from `config`: soundOn, the volumes, lightCount,
// shadowsOn, modeWidth, modeHeight, windowed; the record becomes `configuration`.
void applyConfiguration(const Configuration& config);
// Stores `configuration` atomically (temporary file and rename), creating the
// folder if needed. Returns false when it could not be stored, which is
// also reported (stderr and a note on the picture).
bool writeConfiguration();
