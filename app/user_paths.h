#pragma once
// The folders where the files a player makes are kept, after the XDG base
// directory and user directory conventions, so that the installed game works
// from any current folder.
#include <string>

// "$XDG_DATA_HOME/Fernwick/Tumblefolk" when that variable holds an absolute
// path, else "$HOME/.local/share/Fernwick/Tumblefolk"; empty when neither is known.
std::string userDataFolder();

// The user's pictures folder: $XDG_PICTURES_DIR from the environment, else
// from user-dirs.dirs in $XDG_CONFIG_HOME (or ~/.config). Empty when it is not
// set, not absolute, or the home folder itself (the user turned it off).
std::string picturesFolder();

// Where screenshots go: picturesFolder(), else userDataFolder()/screenshots,
// else empty (the current folder).
std::string screenshotFolder();

// The value a user-dirs.dirs text gives `key` (the last line that sets it):
// "$HOME/..." with `home` put in, or an absolute path; backslash escapes the
// next character. Empty when it is missing or malformed (unquoted, relative).
std::string userDirFromText(const std::string& text, const std::string& key, const std::string& home);

// Makes userDataFolder() (and its parents) and makes it the current folder,
// so the files a program keeps beside it land there. False with the reason in
// `error` when there is no such folder or it cannot be made or entered.
bool enterUserDataFolder(std::string& error);
