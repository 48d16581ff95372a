/*
 * Reads the players' key bindings from keys.txt, in the same folder as the configuration file, and
 * applies them line by line. readKeyFile loads the whole file. applyKeyText splits it into lines,
 * skips blank lines and '#' comments, and passes each remaining line to applyLine. applyLine
 * parses PLAYER.ACTION = KEY and calls bindKey. Each refused line becomes one numbered message,
 * and the lines around it still apply.
 */
#include "app/key_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/configuration.h"
#include "app/trimmed.h"
#include "sim/key_bindings.h"

std::string keyFilePath() {
  std::string settings = configurationPath();
  if (settings.empty()) return "";
  // Keeps the path up to its last '/', so "/a/b/c.cfg" gives "/a/b/keys.txt"; a path with no '/'
  // gives plain "keys.txt", because npos plus one wraps to zero.
  return settings.substr(0, settings.rfind('/') + 1) + "keys.txt";
}

namespace {

// Empty when the line binds its key, else what is wrong with it.
std::string applyLine(const std::string& line) {
  size_t equals = line.find('=');
  if (equals == std::string::npos) return "expected PLAYER.ACTION = KEY";
  std::string left = trimmed(line.substr(0, equals)), key = trimmed(line.substr(equals + 1));
  size_t dot = left.find('.');
  // Without a dot the whole left side is the player and the action is empty, so the action lookup
  // then fails.
  std::string player = dot == std::string::npos ? left : left.substr(0, dot);
  std::string action = dot == std::string::npos ? "" : left.substr(dot + 1);
  int row = player == "player1" ? 0 : player == "player2" ? 1 : -1;
  if (row < 0) return "unknown player \"" + player + "\" (player1 or player2)";
  int actionIndex = -1;
  for (int a = 0; a < keyActionCount; ++a)
    if (action == keyActionNames[a]) actionIndex = a;
  if (actionIndex < 0) return "unknown action \"" + action + "\" (left, right, walk, down, push or onehand)";
  int code = keyCodeByName(key);
  // A code of 0 is taken to mean the name is unknown.
  if (code == 0) return "unknown key \"" + key + "\"";
  std::string why;
  if (!bindKey(row, actionIndex, code, &why)) return key + ": " + why;
  return "";
}

}  // namespace

std::vector<std::string> applyKeyText(const std::string& text) {
  std::vector<std::string> problems;
  std::istringstream lines(text);
  std::string line;
  // Every physical line is counted, blank lines and comments included, so each message points at
  // the right line of the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string content = trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    std::string problem = applyLine(content);
    if (!problem.empty())
      problems.push_back("keys.txt:" + std::to_string(number) + ": " + problem + "; the line is ignored");
  }
  return problems;
}

void readKeyFile() {
  const std::string path = keyFilePath();
  if (path.empty()) return;
  std::ifstream file(path, std::ios::binary);
  if (!file) return;  // no file: the standard keys
  std::ostringstream text;
  text << file.rdbuf();
  for (const std::string& problem : applyKeyText(text.str())) std::fprintf(stderr, "%s\n", problem.c_str());
}
