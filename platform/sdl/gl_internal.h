#pragma once
// Shared between the OpenGL files of the render back end.
#include <epoxy/gl.h>

struct GlDevice {
  bool ready = false;
  int width = 0, height = 0;       // back buffer, pixels
  GLuint frameBuffer = 0;          // the offscreen back buffer
  GLuint colourBuffer = 0;
  GLuint depthStencilBuffer = 0;
  GLuint program = 0;              // the one shader program
  GLint viewProjectionLocation = -1;
  GLint shadeLocation = -1;
  GLint factorLocation = -1;
  GLuint sceneBuffer = 0, shadowBuffer = 0, textBuffer = 0;
  GLuint sceneArray = 0, shadowArray = 0, textArray = 0;
  GLuint flatNormalTexture = 0;    // sampled by the bump pass for an empty slot
  GLuint whiteTexture = 0;         // sampled by the colour and text passes for an empty slot
  GLuint readBuffers[2] = {0, 0};  // pixel buffers the asynchronous read-backs land in
  int readBufferBytes = 0;         // their size
  int readsStarted = 0, readsFinished = 0;
  bool onWindow = false;           // this frame is drawn straight on the window
};

extern GlDevice gl;

// Compiles and links the shader program into `gl`; false on failure.
bool makeShaderProgram();

// Asks SDL for the context every GL window of the game uses: OpenGL 3.3
// core with depth 24, stencil 8 and alpha 8. Call before creating the window.
void requestGlContextAttributes();
