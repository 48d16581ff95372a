#include <cstdio>

#include "app/online_launch.h"

// Stands in until the network code is built in.
int runOnlineGame(const OnlineLaunch&) {
  std::fprintf(stderr, "grappler: online play is not available in this build\n");
  return 2;
}
