// Benchmarks run the player's configuration.
int editorMode = 0;
