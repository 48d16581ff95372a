#pragma once
// Texts drawn through textures.

// Empties the text batch at the start of a tick.
void beginText();
