#pragma once
// XM modules that Debian's games ship, fetched at test time by
// scripts/fetch_xm_modules.sh into the folder GRAPPLER_XM_MODULES names.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The modules' paths into `paths`, sorted. When there are none the running
// test is skipped if GRAPPLER_XM_MODULES is not set, and fails if it names a
// folder without modules; the caller returns on an empty list.
inline void findFetchedXmModules(std::vector<std::string>& paths) {
  paths.clear();
  const char* dir = std::getenv("GRAPPLER_XM_MODULES");
  if (dir == nullptr || *dir == 0) {
    GTEST_SKIP() << "GRAPPLER_XM_MODULES is not set (scripts/fetch_xm_modules.sh DIR fetches them)";
  }
  if (DIR* d = opendir(dir)) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".xm") == 0) paths.push_back(std::string(dir) + "/" + name);
    }
    closedir(d);
  }
  std::sort(paths.begin(), paths.end());
  if (paths.empty()) ADD_FAILURE() << "GRAPPLER_XM_MODULES names no folder with modules: " << dir;
}
