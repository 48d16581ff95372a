#pragma once
// Screenshots as numbered BMP files.

void saveScreenshot(const char* prefix, int firstNumber);
