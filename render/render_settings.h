#pragma once
// How the picture is drawn, as the settings of this run chose it; the
// program sets them before it draws, and nothing simulated reads them.
extern int modeWidth;   // back buffer size, pixels (0 x 0 until configured)
extern int modeHeight;
extern int lightCount;  // 1, 2, 4 or 12 lights
extern int shadowsOn;   // shadows drawn
