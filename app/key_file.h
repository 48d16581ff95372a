#pragma once
// The players' own keys: a small text file beside the settings, read at
// start and never written by the game. Each line binds one key:
//
//   # player 1 on the letters
//   player1.left = J
//   player1.walk = I
//
// players player1 and player2, actions left, right, walk, down, push and
// onehand, keys by name (see sim/key_bindings.cpp). Blank lines and lines
// starting with '#' are skipped; a line that cannot be used is named on
// stderr and ignored, the others still count.
#include <string>
#include <vector>

// "$XDG_CONFIG_HOME/Fernwick/Tumblefolk/keys.txt" (as configurationPath).
std::string keyFilePath();

// Applies the bindings of `text`; answers one message per ignored line,
// "keys.txt:LINE: what is wrong".
std::vector<std::string> applyKeyText(const std::string& text);

// Reads the file at keyFilePath, if there is one, and applies it; each
// ignored line is reported on stderr.
void readKeyFile();
