#pragma once
// Controls of the headless launcher, display modes and file dialog, for tests.
#include <string>
#include <vector>

#include "app/online_choice.h"
#include "platform/display_modes.h"

struct LauncherLists;

// The modes the headless display reports, unfiltered, in its order (none at first).
void setHeadlessDisplayModes(const DisplayMode* modes, int count);

// The player's actions while the launcher is open: called once with the
// lists shown; it presses buttons through app/launcher.h. Without a script
// (null, the start) the launcher has no window.
void setHeadlessLauncherScript(void (*script)(const LauncherLists& lists));
// The title the last launcher was shown with.
const char* headlessLauncherTitle();

// What the open-file dialog answers: a path, or null for a cancel (the start).
void setHeadlessArenaFileChoice(const char* path);

// The player's answers to the "PLAY ONLINE" dialog, in order: each is the
// fields at one press of OK; when they run out he presses Cancel (none at
// first: the dialog is cancelled at once). Every opening starts the list anew.
void setHeadlessOnlineDialogAnswers(const std::vector<OnlineDialogFields>& answers);
// The fields the dialog last opened with, and the messages it showed then.
const OnlineDialogFields& headlessOnlineDialogOpenedWith();
const std::vector<std::string>& headlessOnlineDialogMessages();
