#pragma once
// XM modules that Debian's games ship, fetched at test time by
// scripts/fetch_xm_modules.sh into the folder GRAPPLER_XM_MODULES names.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The modules' paths, sorted; empty when the variable is not set.
inline std::vector<std::string> fetchedXmModules() {
  std::vector<std::string> paths;
  const char* dir = std::getenv("GRAPPLER_XM_MODULES");
  if (dir == nullptr || *dir == 0) return paths;
  if (DIR* d = opendir(dir)) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".xm") == 0) paths.push_back(std::string(dir) + "/" + name);
    }
    closedir(d);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Why a test that needs them cannot run.
inline const char* noFetchedModules() {
  return std::getenv("GRAPPLER_XM_MODULES") ? "GRAPPLER_XM_MODULES names no folder with modules"
                                             : "GRAPPLER_XM_MODULES is not set (scripts/fetch_xm_modules.sh DIR fetches them)";
}
