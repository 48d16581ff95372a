/*
 * Turns the online dialog's fields into a launch answer and keeps them between runs in a small
 * text file beside the configuration record. checkOnlineDialog checks the fields with the same
 * host and port parsers the command line uses. readOnlineSettings reads the file and hands its
 * text to decodeOnlineSettings, which falls back to a default for each line it cannot use.
 * writeOnlineSettings writes the same "key value" lines back, keeping only values those parsers
 * accept.
 */
#include "app/online_choice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/atomic_file.h"
#include "app/configuration.h"
#include "app/online_launch_args.h"
#include "app/trimmed.h"
#include "render/notes.h"

namespace {

// The stored file is small; anything longer is not ours.
constexpr size_t settingsLimit = 4096;

}  // namespace

// The answer is built in a local and copied to `launch` only at the end, so a refusal leaves the
// caller's launch as it was.
bool checkOnlineDialog(const OnlineDialogFields& fields, OnlineLaunch& launch, std::string& error) {
  OnlineLaunch answer;
  answer.host = fields.host;
  // The address counts only when joining; a host's dialog may hold any address text.
  if (!fields.host) {
    const std::string address = trimmed(fields.address);
    if (address.empty()) {
      error = "Enter the address of the host to join.";
      return false;
    }
    if (!parseOnlineHost(address, answer.address, error)) return false;
  }
  if (!parseOnlinePort(trimmed(fields.port), answer.port, error)) return false;
  launch = answer;
  return true;
}

std::string onlineSettingsPath() {
  const std::string record = configurationPath();
  if (record.empty()) return "";
  // The file sits in the record's folder: "dir/record" gives "dir/online". A record path without
  // '/' gives plain "online", since npos + 1 wraps to 0.
  return record.substr(0, record.rfind('/') + 1) + "online";
}

OnlineDialogFields readOnlineSettings() {
  const std::string path = onlineSettingsPath();
  // A missing path or unopenable file gives the same defaults as an empty file.
  FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!f) return decodeOnlineSettings("");
  char buffer[settingsLimit];
  // At most settingsLimit bytes are read; anything after them is ignored, so a longer file loses
  // its later lines.
  const size_t size = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  return decodeOnlineSettings(std::string(buffer, size));
}

// Starts from hosting on the default port, then takes each line that splits at its first space
// into a known key and a value the parsers accept. Lines without a space, unknown keys and bad
// values are skipped, and a later valid line overrides an earlier one. Values are not trimmed, so
// "port 80 " keeps the default.
OnlineDialogFields decodeOnlineSettings(const std::string& text) {
  OnlineDialogFields fields;
  fields.port = std::to_string(defaultOnlinePort);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string key = line.substr(0, space), value = line.substr(space + 1);
    std::string checked, error;
    uint16_t port;
    if (key == "mode" && (value == "host" || value == "join")) fields.host = value == "host";
    else if (key == "address" && parseOnlineHost(value, checked, error)) fields.address = value;
    else if (key == "port" && parseOnlinePort(value, port, error)) fields.port = value;
  }
  return fields;
}

bool writeOnlineSettings(const OnlineDialogFields& fields) {
  const std::string path = onlineSettingsPath();
  if (path.empty()) return false;  // the configuration record said so already
  std::string checked, error;
  uint16_t port = defaultOnlinePort;
  const std::string address = trimmed(fields.address);
  // The default port stays when the typed one is refused, because parseOnlinePort writes `port`
  // only on success.
  parseOnlinePort(trimmed(fields.port), port, error);
  std::string text = std::string("mode ") + (fields.host ? "host" : "join") + "\n";
  if (parseOnlineHost(address, checked, error)) text += "address " + address + "\n";
  text += "port " + std::to_string(port) + "\n";
  // The parse calls above may have filled `error`; it is cleared so that only a failure to store
  // counts below.
  error.clear();
  const std::string folder = path.substr(0, path.rfind('/'));
  // The folder is created owner-only before the atomic write, which needs it to exist.
  if (!makeDirectories(folder, 0700)) error = folder + ": " + std::strerror(errno);
  else if (!writeFileAtomically(path.c_str(), text.data(), text.size(), &error)) error = path + ": " + error;
  if (error.empty()) return true;
  reportProblem("Online settings not saved", error);
  return false;
}
