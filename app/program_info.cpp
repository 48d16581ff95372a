/*
 * Builds the --version text from build macros, using "unknown" for any the build leaves undefined.
 */
#include "app/program_info.h"

#ifndef GRAPPLER_VERSION
#define GRAPPLER_VERSION "unknown"
#endif
#ifndef GRAPPLER_BUILD_ID
#define GRAPPLER_BUILD_ID "unknown"
#endif

std::string versionText(const char* program) {
  return std::string(program) + " (Tumblefolk) " GRAPPLER_VERSION "\nbuild " GRAPPLER_BUILD_ID ", compiler " __VERSION__ "\n";
}
