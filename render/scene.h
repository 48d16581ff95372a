#pragma once
// Scene drawing.

void buildTextures();
void createVertexBuffers();
// Draws and presents the picture, with the queued texts.
void drawScene();
