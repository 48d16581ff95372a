/*
 * Finds the player's data folder and screenshot folder from the XDG variables and HOME. Where the
 * environment does not set the pictures folder, it reads user-dirs.dirs with userDirFromText.
 * enterUserDataFolder makes the data folder and changes into it.
 */
#include "app/user_paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/atomic_file.h"

namespace {

// The variable's value when it holds an absolute path, else empty.
std::string absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : "";
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset.
  return home && home[0] ? home : "";
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The quoted value after `=`, its escapes resolved; false when not quoted.
bool unquote(const std::string& text, size_t at, std::string& value) {
  if (at >= text.size() || text[at] != '"') return false;
  value.clear();
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '"') return true;
    // A backslash copies the next character as it is: "a\"b" gives a"b.
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    value += text[i];
  }
  return false;  // no closing quote
}

}  // namespace

std::string userDataFolder() {
  std::string base = absoluteVariable("XDG_DATA_HOME");
  if (base.empty()) {
    const std::string home = homeFolder();
    if (home.empty()) return "";
    base = home + "/.local/share";
  }
  return base + "/Fernwick/Tumblefolk";
}

std::string userDirFromText(const std::string& text, const std::string& key, const std::string& home) {
  std::istringstream lines(text);
  std::string line, found;
  while (std::getline(lines, line)) {
    const size_t start = line.find_first_not_of(" \t");
    // The key must begin the line after blanks and be followed at once by '=', so a longer key
    // that shares its start does not match.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    const size_t equals = start + key.size();
    std::string value;
    if (equals >= line.size() || line[equals] != '=' || !unquote(line, equals + 1, value)) continue;
    // "$HOME" expands only when the value ends there or a '/' follows: "$HOME/Pictures" with home
    // "/home/a" gives "/home/a/Pictures".
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      // A later matching line overwrites `found`, so the last valid setting wins.
      found = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      found = value;
    }
  }
  return found;
}

std::string picturesFolder() {
  const std::string home = homeFolder();
  std::string folder = absoluteVariable("XDG_PICTURES_DIR");
  if (folder.empty()) {
    std::string config = absoluteVariable("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home + "/.config";
    if (config.empty()) return "";
    // An unreadable file leaves the text empty, and so the result is empty.
    std::ifstream file(config + "/user-dirs.dirs");
    std::ostringstream text;
    text << file.rdbuf();
    folder = userDirFromText(text.str(), "XDG_PICTURES_DIR", home);
  }
  // Trailing slashes are removed so that "/home/a/" compares equal to a home of "/home/a".
  folder = withoutTrailingSlashes(folder);
  // A user directory set to the home folder is one the user turned off.
  if (!home.empty() && folder == withoutTrailingSlashes(home)) return "";
  return folder;
}

std::string screenshotFolder() {
  const std::string pictures = picturesFolder();
  if (!pictures.empty()) return pictures;
  const std::string data = userDataFolder();
  return data.empty() ? "" : data + "/screenshots";
}

bool enterUserDataFolder(std::string& error) {
  const std::string folder = userDataFolder();
  if (folder.empty()) {
    error = "neither XDG_DATA_HOME nor HOME is set";
    return false;
  }
  // errno comes from whichever step failed, making the folders or changing into them.
  if (!makeDirectories(folder, 0700) || ::chdir(folder.c_str()) != 0) {
    error = folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
