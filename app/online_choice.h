#pragma once
// The launcher's "PLAY ONLINE" dialog as data: what it shows, what its OK
// accepts, and the last answer, remembered between runs in the settings
// folder beside the configuration record.
#include <string>

#include "app/online_launch.h"

// The dialog's fields as the player left them.
struct OnlineDialogFields {
  bool host = true;     // the radio buttons: host a game, or join one
  std::string address;  // the host to join (ignored when hosting)
  std::string port;     // the port, as typed
};

// What OK does with the fields: true with `launch` filled in when they make
// an answer; otherwise false and `error` says what is wrong, for the dialog to
// show while it stays open. Spaces around the texts do not count.
bool checkOnlineDialog(const OnlineDialogFields& fields, OnlineLaunch& launch, std::string& error);

// "$XDG_CONFIG_HOME/Fernwick/Tumblefolk/online" (as the configuration record's
// folder); empty when there is no home to keep it in.
std::string onlineSettingsPath();

// The fields the dialog opened with last time it was answered: hosting on
// defaultOnlinePort with no address when nothing is stored; a missing or
// damaged line keeps its default.
OnlineDialogFields readOnlineSettings();
// The same from the stored file's text: one "key value" per line (mode host
// or join, address, port), each value checked as the dialog would.
OnlineDialogFields decodeOnlineSettings(const std::string& text);

// Keeps the dialog's accepted fields for its next opening (the mode, the port,
// and the address when it is a valid one), written atomically. False when it
// could not be stored, which is also reported.
bool writeOnlineSettings(const OnlineDialogFields& fields);
