#pragma once
// The fade-in of a new scene.

// Once per physics step: red rises to full over 32 ticks, green and blue
// follow its square (a warm fade-in); full at once in the editor.
void updateSceneBrightness();
