#pragma once
// Errors a player must read, shown in the game's own window with its own
// lettering: no helper program, no desktop dialog.
#include <string>

// `message` in lines of at most `columns` characters, broken at spaces (a
// longer word is cut), keeping the message's own line breaks.
std::string wrapMessage(const std::string& message, int columns);

// One picture: the message and "Press any key to close." on the scene's
// background. Reads the world's camera; changes nothing of the simulation.
void drawErrorScreen(const std::string& message);

// Pictures of the message until a key is pressed or the window is closed.
// The game window must be open (startGame).
void waitOnErrorScreen(const std::string& message);
