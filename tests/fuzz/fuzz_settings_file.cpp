// Any bytes as the stored settings file: decoded, applied, and shown in the
// launcher's lists without a crash, always with a usable shadow choice and volumes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/app_state.h"
#include "app/configuration.h"
#include "app/launcher.h"

int editorMode = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Configuration config = decodeConfiguration(data, size);
  applyConfiguration(config);
  if (config.shadowChoice < 0 || config.shadowChoice > 3) std::abort();
  if (musicVolume < 0 || musicVolume > 100 || effectsVolume < 0 || effectsVolume > 100) std::abort();
  if (lightCount != 1 && lightCount != 2 && lightCount != 4 && lightCount != 12) std::abort();

  static const DisplayMode modes[] = {{1920, 1080, 32, 60}, {1024, 768, 32, 0}, {640, 480, 0, 75}};
  static LauncherLists lists;
  buildLauncherLists(modes, 3, config, lists);
  if (lists.displaySelection < 0 || lists.displaySelection >= lists.displayEntryCount) std::abort();
  if (lists.soundSelection != 0 && lists.soundSelection != 1) std::abort();
  return 0;
}
