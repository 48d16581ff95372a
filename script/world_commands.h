#pragma once
// The six world commands of the arena language: addbox, cutplane, random,
// turnto, man and breakability. They run while the text is compiled, so
// compiling an arena text builds the arena.

// Appends the world commands to the compiler's function table (after the built-ins).
void addWorldCommands();
