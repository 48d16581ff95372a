/*
 * Keeps the run's Configuration record and moves it between a 32-byte little-endian image, the
 * file in the user's configuration folder, and the rendering and sound globals. readConfiguration
 * lays whatever bytes the file yields over the defaults and passes the record to
 * applyConfiguration. writeConfiguration encodes the current record and stores it atomically; on
 * failure it reports the problem and the game carries on.
 */
#include "app/configuration.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/atomic_file.h"
#include "render/notes.h"

// ORDER: the launcher's shadow list shows these in this order.
const ShadowChoice shadowChoices[4] = {
    {"No Shadow", 1, 0},
    {"2 Lights", 2, 1},
    {"4 Lights", 4, 1},
    {"12 Lights", 12, 1},
};

Configuration configuration;

namespace {

int32_t readLittleEndian(const uint8_t* p) {
  // Bytes are assembled low first whatever the host's byte order: 80 02 00 00 gives 640.
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(v);
}

void writeLittleEndian(int32_t value, uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool validShadowChoice(int32_t choice) { return choice >= 0 && choice <= 3; }

}  // namespace

Configuration decodeConfiguration(const uint8_t* bytes, size_t size) {
  uint8_t record[storedConfigurationSize];
  // Encoding the defaults first means bytes the file lacks keep default values. A 24-byte file
  // gets volumes of 100, and a field cut part-way mixes file bytes with default bytes.
  encodeConfiguration(Configuration{}, record);
  for (size_t i = 0; i < size && i < storedConfigurationSize; ++i) record[i] = bytes[i];
  Configuration config;
  config.width = readLittleEndian(record + 0);
  config.height = readLittleEndian(record + 4);
  config.bits = readLittleEndian(record + 8);
  config.refresh = readLittleEndian(record + 12);
  config.shadowChoice = readLittleEndian(record + 16);
  config.soundOn = readLittleEndian(record + 20);
  config.musicVolume = heldVolume(readLittleEndian(record + 24));
  config.effectsVolume = heldVolume(readLittleEndian(record + 28));
  // A damaged value must not index past the shadow list.
  if (!validShadowChoice(config.shadowChoice)) config.shadowChoice = Configuration{}.shadowChoice;
  return config;
}

void encodeConfiguration(const Configuration& config, uint8_t bytes[storedConfigurationSize]) {
  writeLittleEndian(config.width, bytes + 0);
  writeLittleEndian(config.height, bytes + 4);
  writeLittleEndian(config.bits, bytes + 8);
  writeLittleEndian(config.refresh, bytes + 12);
  writeLittleEndian(config.shadowChoice, bytes + 16);
  writeLittleEndian(config.soundOn, bytes + 20);
  writeLittleEndian(config.musicVolume, bytes + 24);
  writeLittleEndian(config.effectsVolume, bytes + 28);
}

std::string configurationPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // XDG_CONFIG_HOME is used only when it is absolute. An empty or relative value falls back to
  // HOME/.config.
  if (xdg && xdg[0] == '/') {
    folder = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') return "";
    folder = std::string(home) + "/.config";
  }
  return folder + "/Fernwick/Tumblefolk/configf";
}

void readConfiguration() {
  uint8_t bytes[storedConfigurationSize];
  size_t size = 0;
  std::string path = configurationPath();
  // At most 32 bytes are read, so the rest of a longer file is ignored. On a failed open, size
  // stays 0 and decoding yields the defaults.
  if (FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb")) {
    size = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
  }
  applyConfiguration(decodeConfiguration(bytes, size));
}

void applyConfiguration(const Configuration& config) {
  configuration = config;
  // The choice is checked again because the record may come from the launcher rather than from
  // decodeConfiguration.
  int choice = validShadowChoice(config.shadowChoice) ? config.shadowChoice : Configuration{}.shadowChoice;
  soundOn = config.soundOn != 0 ? 1 : 0;
  setVolumes(config.musicVolume, config.effectsVolume);  // held to 0..100 there
  lightCount = shadowChoices[choice].lightCount;
  shadowsOn = shadowChoices[choice].shadowsOn;
  modeWidth = config.width;
  modeHeight = config.height;
  // In 64 bits: damaged sizes must not overflow the product.
  windowed = int64_t(config.width) * int64_t(config.height) == 0 ? 1 : 0;
}

bool writeConfiguration() {
  const std::string path = configurationPath();
  std::string error;
  if (path.empty()) {
    error = "HOME is not set, so there is no folder for them";
  } else {
    // The folder is everything before the last '/', and it is created private to the user (0700).
    const std::string folder = path.substr(0, path.rfind('/'));
    uint8_t bytes[storedConfigurationSize];
    encodeConfiguration(configuration, bytes);
    if (!makeDirectories(folder, 0700)) error = folder + ": " + std::strerror(errno);
    else if (!writeFileAtomically(path.c_str(), bytes, sizeof bytes, &error)) error = path + ": " + error;
  }
  // An empty error means both the folder and the file were written.
  if (error.empty()) return true;
  // The game plays on with the choices of this run.
  reportProblem("Settings not saved", error);
  return false;
}
