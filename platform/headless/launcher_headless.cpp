/*
 * Plays the launcher, display-mode list, file dialog and online dialog from values tests set
 * beforehand in file-scope state. Display modes are stored as given and filtered through
 * keepDisplayMode only when enumerated. The launcher runs the test's script once with the lists.
 * The file dialog answers with a stored path, and the online dialog tries the stored answers in
 * order with checkOnlineDialog, recording each refusal's message.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "app/launcher.h"
#include "platform/headless/headless_launcher.h"
#include "platform/launcher.h"

namespace {
DisplayMode reportedModes[maxDisplayModes];
int reportedModeCount = 0;
void (*launcherScript)(const LauncherLists&) = nullptr;
std::string lastTitle;
std::string arenaFileChoice;
bool arenaFileChosen = false;
std::vector<OnlineDialogFields> onlineAnswers;
OnlineDialogFields onlineOpenedWith;
std::vector<std::string> onlineMessages;
}  // namespace

void setHeadlessDisplayModes(const DisplayMode* modes, int count) {
  // Counts above maxDisplayModes are cut to it, and the modes beyond are ignored.
  reportedModeCount = count < maxDisplayModes ? count : maxDisplayModes;
  for (int i = 0; i < reportedModeCount; ++i) reportedModes[i] = modes[i];
}

void setHeadlessLauncherScript(void (*script)(const LauncherLists&)) { launcherScript = script; }
const char* headlessLauncherTitle() { return lastTitle.c_str(); }

void setHeadlessArenaFileChoice(const char* path) {
  // Only a null path means cancel; an empty string is still a chosen path.
  arenaFileChosen = path != nullptr;
  arenaFileChoice = path ? path : "";
}

int enumerateDisplayModes(DisplayMode* modes, int capacity) {
  int count = 0;
  for (int i = 0; i < reportedModeCount; ++i) count = keepDisplayMode(modes, count, capacity, reportedModes[i]);
  return count;
}

bool desktopResolution(int*, int*) { return false; }

bool platformRunLauncher(const char* title, const LauncherLists& lists) {
  if (!launcherScript) return false;
  lastTitle = title;
  launcherScript(lists);
  return true;
}

void platformShowLauncherWarning(const char* title, const char* text) {
  std::fprintf(stderr, "%s: %s\n", title, text);
}

bool platformChooseArenaFile(char* path, size_t capacity) {
  // A path that would not fit with its terminator (size equal to or above capacity) reports a
  // cancel rather than being cut.
  if (!arenaFileChosen || arenaFileChoice.size() >= capacity) return false;
  std::memcpy(path, arenaFileChoice.c_str(), arenaFileChoice.size() + 1);
  return true;
}

void setHeadlessOnlineDialogAnswers(const std::vector<OnlineDialogFields>& answers) { onlineAnswers = answers; }
const OnlineDialogFields& headlessOnlineDialogOpenedWith() { return onlineOpenedWith; }
const std::vector<std::string>& headlessOnlineDialogMessages() { return onlineMessages; }

bool platformRunOnlineDialog(OnlineDialogFields& fields, OnlineLaunch& launch) {
  onlineOpenedWith = fields;
  onlineMessages.clear();
  // Each answer plays one OK press, and the first accepted one is copied into fields; with no
  // answers left, or none at all, the result is a Cancel.
  for (const OnlineDialogFields& answer : onlineAnswers) {
    std::string error;
    if (checkOnlineDialog(answer, launch, error)) {
      fields = answer;
      return true;
    }
    onlineMessages.push_back(error);
  }
  return false;
}
