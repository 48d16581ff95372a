/*
 * Checks what the player asked for online, from argv or from text typed in the dialog, and turns
 * it into an OnlineLaunch. parseOnlineArguments reads the mode word, then the port or join target,
 * then hands the remaining option pairs to parseMatchOptions. parseOnlineHost and parseJoinTarget
 * split the text by brackets and colon counts and send each part to the IPv4, host name or IPv6
 * check. Each refusal fills `error` with one sentence, quoting the offending text through
 * quoted(). The public parsers write their outputs only after every check has passed.
 */
#include "app/online_launch_args.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "app/launcher.h"

const char* const onlineUsage =
    "usage: grappler --host [PORT] [--arena N | --mod FILE] [--men N] [--players N]\n"
    "       grappler --join HOST[:PORT] [--players N]\n";

namespace {

// `text` in quotes for a message: printable ASCII only, and not too long, so
// that whatever was typed cannot garble the terminal or the dialog.
std::string quoted(const std::string& text) {
  // Longer text is cut to its first 60 characters and marked with "..."; each byte outside
  // printable ASCII shows as '?'.
  const size_t shown = 60;
  std::string q = "\"";
  for (size_t i = 0; i < text.size() && i < shown; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    q += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
  }
  if (text.size() > shown) q += "...";
  return q + "\"";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool onlyDigitsAndDots(const std::string& text) {
  for (char c : text)
    if (!isDigit(c) && c != '.') return false;
  return true;
}

// A DNS name: labels of letters, digits and inner hyphens, 1 to 63 long,
// joined by dots, at most 253 in all; one final dot is allowed.
bool isHostName(const std::string& text) {
  std::string name = text;
  // One trailing dot, as in a fully qualified name, is dropped before the length limit applies.
  if (!name.empty() && name.back() == '.') name.pop_back();
  if (name.empty() || name.size() > 253) return false;
  size_t start = 0;
  for (;;) {
    size_t end = name.find('.', start);
    if (end == std::string::npos) end = name.size();
    const size_t length = end - start;
    // An empty label is refused, so "a..b" and ".a" fail here, as do labels starting or ending
    // with '-'.
    if (length < 1 || length > 63 || name[start] == '-' || name[end - 1] == '-') return false;
    for (size_t i = start; i < end; ++i)
      if (!isLetterOrDigit(name[i]) && name[i] != '-') return false;
    // The last label has been checked once its end is the end of the name.
    if (end == name.size()) return true;
    start = end + 1;
  }
}

// An IPv6 address, with an optional zone ("fe80::1%eth0") for link-local ones.
bool isIpv6Address(const std::string& text) {
  // inet_pton reads up to the first zero byte: the rest must not slip through.
  if (text.find('\0') != std::string::npos) return false;
  // The zone after '%' is checked by hand and cut off, since inet_pton accepts only the bare
  // address.
  std::string address = text;
  const size_t percent = text.find('%');
  if (percent != std::string::npos) {
    const std::string zone = text.substr(percent + 1);
    // A zone must hold 1 to 15 letters, digits, '.', '-' or '_'.
    if (zone.empty() || zone.size() > 15) return false;
    for (char c : zone)
      if (!isLetterOrDigit(c) && c != '.' && c != '-' && c != '_') return false;
    address = text.substr(0, percent);
  }
  in6_addr parsed;
  // inet_pton returns 1 only for a well-formed address; the parsed bytes are not kept, only the
  // text.
  return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

// A name or an IPv4 address (no colon in either).
bool parseNameOrIpv4(const std::string& text, std::string& host, std::string& error) {
  if (text.empty()) {
    error = "No host given";
    return false;
  }
  // Text of digits and dots only must be a dotted IPv4 address that inet_pton accepts; any other
  // text must pass as a DNS name.
  if (onlyDigitsAndDots(text)) {
    in_addr parsed;
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) {
      error = quoted(text) + " is not an IPv4 address";
      return false;
    }
  } else if (!isHostName(text)) {
    error = quoted(text) + " is not a host name: a name holds letters, digits, '-' and '.' only";
    return false;
  }
  host = text;
  return true;
}

bool parseIpv6(const std::string& text, std::string& host, std::string& error) {
  if (!isIpv6Address(text)) {
    error = quoted(text) + " is not an IPv6 address";
    return false;
  }
  host = text;
  return true;
}

// A whole number from `low` to `high` in decimal digits and nothing else.
bool parseSmallNumber(const std::string& option, const std::string& text, int low, int high, int& value,
                      std::string& error) {
  // At most two digits are allowed, so the number cannot overflow: "07" gives 7, while "007" is
  // refused although its value is in range.
  bool digitsOnly = !text.empty() && text.size() <= 2;
  int number = 0;
  for (char c : text) {
    digitsOnly = digitsOnly && isDigit(c);
    number = number * 10 + (c - '0');
  }
  if (!digitsOnly || number < low || number > high) {
    error = option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
            quoted(text);
    return false;
  }
  value = number;
  return true;
}

// The options after --host [PORT] or --join HOST[:PORT], from argv[first] on.
bool parseMatchOptions(int argc, char** argv, int first, bool hosting, OnlineLaunch& asked, std::string& error) {
  bool seenArena = false, seenMod = false, seenMen = false, seenPlayers = false;
  // Options come in pairs, so each step consumes the option and its value; a value is never read
  // as an option.
  for (int i = first; i < argc; i += 2) {
    const std::string option = argv[i];
    // Each known option has its own seen flag; a null pointer means the option is unknown.
    bool* seen = option == "--arena" ? &seenArena
                 : option == "--mod" ? &seenMod
                 : option == "--men" ? &seenMen
                 : option == "--players" ? &seenPlayers
                                         : nullptr;
    if (!seen) {
      error = quoted(option) + (hosting ? " is not an option of --host: it takes --arena, --mod, --men and --players"
                                        : " is not an option of --join: it takes --players");
      return false;
    }
    // A joiner plays the host's match, so only --players is accepted from it.
    if (!hosting && option != "--players") {
      error = option + " is for the host: a joining machine plays the host's match";
      return false;
    }
    if (*seen) {
      error = option + " is given twice";
      return false;
    }
    *seen = true;
    // An option at the very end of argv has no value.
    if (i + 1 >= argc) {
      error = option + (option == "--mod" ? " needs the arena file" : " needs a number");
      return false;
    }
    const std::string value = argv[i + 1];
    if (option == "--arena" && !parseSmallNumber(option, value, 0, 4, asked.arena, error)) return false;
    if (option == "--men" && !parseSmallNumber(option, value, 2, 4, asked.men, error)) return false;
    if (option == "--players" && !parseSmallNumber(option, value, 1, 2, asked.players, error)) return false;
    if (option == "--mod") {
      if (value.empty()) {
        error = "--mod needs the arena file";
        return false;
      }
      asked.modFile = value;
    }
  }
  // Checked after the loop, so the order of --arena and --mod does not matter.
  if (seenArena && seenMod) {
    error = "--arena and --mod both choose the arena: give one";
    return false;
  }
  return true;
}

}  // namespace

bool asksForOnlinePlay(int argc, char** argv) {
  // Only argv[1] decides; online options elsewhere on the line do not count.
  return argc >= 2 && (std::strcmp(argv[1], "--host") == 0 || std::strcmp(argv[1], "--join") == 0);
}

bool parseOnlinePort(const std::string& text, uint16_t& port, std::string& error) {
  if (text.empty()) {
    error = "No port given";
    return false;
  }
  bool digitsOnly = true;
  unsigned long value = 0;
  for (char c : text) {
    digitsOnly = digitsOnly && isDigit(c);
    // Digits stop being added once the value passes 65535, so the unsigned long cannot overflow.
    // "70000" reaches 70000 and is refused; for "700000" the last digit is skipped and the value
    // is still over the limit.
    if (digitsOnly && value <= 65535) value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  // Zero is refused, and so is a sign or a space, since only decimal digits count.
  if (!digitsOnly || value < 1 || value > 65535) {
    error = quoted(text) + " is not a port: a port is a number from 1 to 65535";
    return false;
  }
  port = static_cast<uint16_t>(value);
  return true;
}

// Text starting with '[' must be a bracketed IPv6 address ending the text. Otherwise two or more
// colons mean bare IPv6, one colon means a port was included, and no colon means a name or IPv4
// address.
bool parseOnlineHost(const std::string& text, std::string& host, std::string& error) {
  if (!text.empty() && text[0] == '[') {
    // "[::1]:7723" is refused here with a clearer message than the missing-']' one.
    if (text.find("]:") != std::string::npos) {
      error = quoted(text) + " holds a port: give the port on its own";
      return false;
    }
    if (text.back() != ']') {
      error = quoted(text) + " is not an IPv6 address in brackets";
      return false;
    }
    return parseIpv6(text.substr(1, text.size() - 2), host, error);
  }
  const size_t colons = static_cast<size_t>(std::count(text.begin(), text.end(), ':'));
  if (colons >= 2) return parseIpv6(text, host, error);
  if (colons == 1) {
    error = quoted(text) + " holds a port: give the port on its own";
    return false;
  }
  return parseNameOrIpv4(text, host, error);
}

bool parseJoinTarget(const std::string& text, OnlineLaunch& launch, std::string& error) {
  std::string host;
  std::string portText;
  bool hasPort = false;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) {
      error = quoted(text) + " lacks the ']' that closes the IPv6 address";
      return false;
    }
    // The address between the brackets is checked; close - 1 leaves out the '[' and the ']'.
    if (!parseIpv6(text.substr(1, close - 1), host, error)) return false;
    const std::string rest = text.substr(close + 1);
    if (!rest.empty()) {
      // Only ":PORT" may follow the ']', and ":" alone is later refused as an empty port.
      if (rest[0] != ':') {
        error = "After the ']' of " + quoted(text) + " comes ':' and the port, or nothing";
        return false;
      }
      hasPort = true;
      portText = rest.substr(1);
    }
  } else {
    const size_t colons = static_cast<size_t>(std::count(text.begin(), text.end(), ':'));
    // With two or more colons the whole text must be a valid IPv6 address, as a port cannot be
    // told apart from its last group.
    if (colons >= 2) {
      // A bare IPv6 address: its last group would read as a port, so it has none.
      if (!isIpv6Address(text)) {
        error = quoted(text) + " is not an IPv6 address (with a port, write [ADDRESS]:PORT)";
        return false;
      }
      host = text;
    } else {
      const size_t colon = text.find(':');
      // With no colon, find gives npos and substr takes the whole text, which leaves hasPort
      // false.
      if (!parseNameOrIpv4(text.substr(0, colon), host, error)) return false;
      if (colon != std::string::npos) {
        hasPort = true;
        portText = text.substr(colon + 1);
      }
    }
  }
  // Stays at defaultOnlinePort unless a port was written after the host.
  uint16_t port = defaultOnlinePort;
  if (hasPort && !parseOnlinePort(portText, port, error)) return false;
  launch.host = false;
  launch.address = host;
  launch.port = port;
  return true;
}

bool parseOnlineArguments(int argc, char** argv, OnlineLaunch& launch, std::string& error) {
  if (!asksForOnlinePlay(argc, argv)) {
    error = "Expected --host or --join";
    return false;
  }
  // Parsed into a local so that `launch` changes only when every option has passed.
  OnlineLaunch asked;
  int options = 2;
  if (std::strcmp(argv[1], "--host") == 0) {
    asked.host = true;
    // The port is optional: what follows --host is either it or an option.
    if (argc > 2 && std::strncmp(argv[2], "--", 2) != 0) {
      if (!parseOnlinePort(argv[2], asked.port, error)) return false;
      options = 3;
    }
  } else {
    // --join must be followed by a target that does not start with "--".
    if (argc < 3 || std::strncmp(argv[2], "--", 2) == 0) {
      error = "--join needs the host to join: --join HOST[:PORT]";
      return false;
    }
    if (!parseJoinTarget(argv[2], asked, error)) return false;
    options = 3;
  }
  // The options start at argv[2] when --host has no port, and at argv[3] otherwise.
  if (!parseMatchOptions(argc, argv, options, asked.host, asked, error)) return false;
  launch = asked;
  return true;
}

bool loadOnlineArena(OnlineLaunch& launch, std::string& error) {
  // Without --mod there is nothing to load, and the built-in `arena` stands.
  if (launch.modFile.empty()) return true;
  std::string problem;
  if (!loadArenaFile(launch.modFile.c_str(), &problem)) {
    error = "arena file " + quoted(launch.modFile) + ": " + problem;
    return false;
  }
  // modBuffer is copied into modText only after loadArenaFile reported success.
  launch.modText = modBuffer;
  return true;
}
