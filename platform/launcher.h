#pragma once
// The settings launcher's window and its open-file dialog.
#include <cstddef>

struct LauncherLists;
struct OnlineDialogFields;
struct OnlineLaunch;

// Shows the launcher window titled `title` with `lists`, reports its buttons
// and close box to pressLauncherButton and closeLauncher (app/launcher.h) and
// runs until launcher.result is no longer 0; the window is gone on return.
// Returns false when no window can be shown.
bool platformRunLauncher(const char* title, const LauncherLists& lists);

// A modal warning over the launcher window (stderr without a window).
void platformShowLauncherWarning(const char* title, const char* text);

// The open-file dialog for arena files ("*.tbm" or all files), starting in
// the current directory. True with the chosen path (zero-terminated, at most
// `capacity` bytes) when the player picked a file; false when he cancelled.
bool platformChooseArenaFile(char* path, size_t capacity);

// The "PLAY ONLINE" dialog over the launcher, opened with `fields`. Each OK
// checks them with checkOnlineDialog (app/online_choice.h): a refusal's
// message shows in the dialog, which stays open. True with the fields as
// accepted and their answer in `launch`; false on Cancel or the close box.
bool platformRunOnlineDialog(OnlineDialogFields& fields, OnlineLaunch& launch);
