#pragma once
// Standings and every on-screen text of a tick.

// Queues this tick's texts for drawing.
void queueTickTexts();
// The hidden part's title and help.
void queueHiddenPartTexts();
