#pragma once
// Reading what the player asked for online, from the command line or the
// launcher's dialog. Everything here is outside input: each piece is checked
// strictly, and a refusal says what is wrong in one short sentence.
#include <cstdint>
#include <string>

#include "app/online_launch.h"

// How the online options are written, for the usage message.
extern const char* const onlineUsage;

// True when the command line asks for online play: its first argument is
// "--host" or "--join".
bool asksForOnlinePlay(int argc, char** argv);

// `grappler --host [PORT]` followed by any of --arena N (0..4), --mod FILE,
// --men N (2..4) and --players N (1..2), each at most once and not both
// --arena and --mod; or `grappler --join HOST[:PORT]` with --players N at
// most. False with `error` set for anything else. The file --mod names is
// not read here (see loadOnlineArena).
bool parseOnlineArguments(int argc, char** argv, OnlineLaunch& launch, std::string& error);

// Reads and checks the arena file `launch.modFile` as "PLAY MOD" does and
// keeps its text in `launch.modText`; true at once without a file. False
// with `error` saying what is wrong with it.
bool loadOnlineArena(OnlineLaunch& launch, std::string& error);

// A port: 1 to 65535 in decimal digits and nothing else.
bool parseOnlinePort(const std::string& text, uint16_t& port, std::string& error);

// A host to join, without a port: a DNS name, an IPv4 address, or an IPv6
// address bare or in brackets. `host` receives it without brackets.
bool parseOnlineHost(const std::string& text, std::string& host, std::string& error);

// HOST[:PORT] as --join takes it: the port after the host ("[::1]:7723" for
// an IPv6 address); a bare IPv6 address ("::1") has no port. Without a port
// `launch.port` becomes defaultOnlinePort.
bool parseJoinTarget(const std::string& text, OnlineLaunch& launch, std::string& error);
