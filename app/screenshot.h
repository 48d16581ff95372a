#pragma once
// Screenshots: the picture just drawn, as an uncompressed 32-bit BMP under
// the first free name of a numbered series in the screenshot folder
// (user_paths.h).
#include <cstdint>
#include <string>

extern std::string shotPrefix;  // the series' name before the number
extern int shotNumber;          // the number tried next

// Draws the tick's picture for a screenshot: at the best lighting, 12 lights
// with shadows, after which the player's own choice is back in force.
void drawScreenshotFrame();

// Saves the back buffer under the first free name "<prefix><n>.bmp", n from
// firstNumber up, in screenshotFolder() (made when missing; the current
// folder when there is none). Writes nothing when the picture cannot be read; a failure
// is reported as a problem the game plays on past.
void saveScreenshot(const char* prefix, int firstNumber);

// The first "<prefix><n>.bmp", n = shotNumber, shotNumber + 1, ..., that
// cannot be opened for reading; shotNumber ends one past it.
std::string nextShotName();

// The 54-byte file and information headers of a width × height picture.
void bmpHeader(uint8_t header[54], int width, int height);
// Writes the BMP of `height` rows of `width` pixels given top row first,
// `pitch` bytes apart. False when the file cannot be written.
bool writeBmp(const char* path, const uint8_t* topDownRows, int width, int height, int pitch);
