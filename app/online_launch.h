#pragma once
// Playing online: how the player asked for it, from the command line
// (grappler --host [PORT], grappler --join HOST[:PORT]) or the launcher's
// "PLAY ONLINE" dialog, and the call that plays it.
#include <cstdint>
#include <string>

constexpr uint16_t defaultOnlinePort = 7723;

struct OnlineLaunch {
  bool host = false;    // true: wait for peers on `port`; false: join `address`:`port`
  std::string address;  // the host to join: a name, an IPv4 or an IPv6 address; empty when hosting
  uint16_t port = defaultOnlinePort;
  // The match the host sets up (a joiner plays the host's): built-in arena
  // `arena` (0..4), or the arena file `modFile` whose checked text is `modText`;
  // `men` wrestlers (2..4), computers filling the slots no player takes.
  int arena = 0;
  std::string modFile;
  std::string modText;
  int men = 4;
  // Keyboard players on this machine (1 or 2): its rows and pads 0 and 1.
  int players = 1;
};

// Plays online in the game window until the player quits, with the stored
// configuration's display and sound settings; returns the exit status.
int runOnlineGame(const OnlineLaunch& launch);
