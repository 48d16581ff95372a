#pragma once
// The seam between the renderer's front end (render/, plain CPU lists) and
// the graphics device. platform/sdl/gl_*.cpp issues OpenGL 3.3 calls;
// platform/headless/gl_null.cpp does nothing, so tests and the headless
// runner build the same frames without a device.
//
// Conventions are the front end's: left-handed row-vector matrices with a
// 0..1 depth range, faces culled by their winding on a y-down screen,
// colours 0xAARRGGBB, images as rows of blue, green, red, alpha bytes.
#include <cstdint>

#include "platform/scene_vertex.h"

// How a draw colours its pixels (the arithmetic of the texture stages).
enum class GpuShade {
  Flat,       // the texture factor
  Bump,       // saturate(4·dot(diffuse − ½, texture − ½)) in every channel, times the factor
  ColourMap,  // texture times the factor
  Text,       // diffuse colour; alpha = texture alpha × diffuse alpha
};
enum class GpuBlend {
  Off,
  Add,          // destination + source
  Modulate2x,   // destination·source + source·destination
  Alpha,        // source over destination by source alpha
};
// Stencil counting of the shadow volumes; reference value 8 throughout.
enum class GpuStencil {
  Off,
  Mark,       // always pass; write 8 on pass, stencil failure and depth failure
  CountUp,    // always pass; increment (wrapping) on pass and on stencil failure
  CountDown,  // the same, decrementing
  LitTest,    // pass where 8 >= the stored value; keep everything
};
// Which winding is culled, as seen on the screen (turned-to-camera faces wind clockwise).
enum class GpuCull { None, Clockwise, CounterClockwise };

struct GpuDrawState {
  GpuShade shade = GpuShade::Flat;
  GpuBlend blend = GpuBlend::Off;
  GpuStencil stencil = GpuStencil::Off;
  GpuCull cull = GpuCull::CounterClockwise;
  bool depthTest = true;
  bool depthWrite = true;
  bool colourWrite = true;
  uint32_t textureFactor = 0;  // 0xAARRGGBB
  int texture = 0;             // handle from gpuCreateTexture; 0 = empty slot
};

// Capacity of the scene and shadow vertex buffers (vertices).
constexpr int gpuVertexCapacity = 98304;

// Makes the device on the current GL context (the main window's, or a hidden
// one from gpuOpenOffscreen): shaders, buffers and a backWidth × backHeight
// colour, depth and stencil target. False when there is no usable GL 3.3.
// On an open device it only sets the back buffer's size.
bool gpuOpen(int backWidth, int backHeight);
// Without a window: makes a hidden window with a GL 3.3 context first, then
// gpuOpen. False, with the reason in `error` (at least 160 bytes), when there
// is no display or no GL.
bool gpuOpenOffscreen(int backWidth, int backHeight, char* error, int errorSize);
// The desktop's resolution in pixels (0 × 0 when unknown).
void gpuDesktopSize(int* width, int* height);
// The pixels of the window the device draws into (0 × 0 for a hidden one).
void gpuWindowSize(int* width, int* height);
// Gives the device a back buffer of backWidth × backHeight (its contents
// are lost). False when it cannot be made.
bool gpuResize(int backWidth, int backHeight);
// True once gpuOpen has succeeded.
bool gpuReady();
// Releases the device and any hidden window.
void gpuClose();

// A texture from width × height pixels (4 bytes each, rows packed). With
// mipmaps, the smaller levels are generated. Returns a handle > 0, or 0.
int gpuCreateTexture(const uint8_t* pixels, int width, int height, bool mipmaps);

// Frees a texture from gpuCreateTexture (0 is ignored).
void gpuDeleteTexture(int texture);

// The row-vector transforms: a world point v lands at v·view·projection.
void gpuSetTransforms(const float view[16], const float projection[16]);

// Starts a frame in the back buffer: clears colour (0x00RRGGBB), depth 1 and stencil 0.
void gpuBeginFrame(uint32_t clearColour);
// The same straight on the window, at its size, when one is shown (else the
// back buffer): the next gpuPresent shows it without the scaling copy, whose
// first use costs a software rasteriser tens of milliseconds. Nothing drawn
// so is read back.
void gpuBeginFrameOnWindow(uint32_t clearColour);
// Replaces the scene buffer: the triangles numbered in `order` (count
// triangles), each three consecutive vertices of `vertices`.
void gpuUploadScene(const SceneVertex* vertices, const uint16_t* order, int count);
// Replaces the shadow buffer with `count` positions (three a triangle).
void gpuUploadShadows(const Vec3* positions, int count);
// Draws vertexCount vertices from firstVertex of the scene buffer.
void gpuDrawScene(const GpuDrawState& state, int firstVertex, int vertexCount);
// Draws the first vertexCount positions of the shadow buffer.
void gpuDrawShadows(const GpuDrawState& state, int vertexCount);
// Draws vertices straight from memory (the text).
void gpuDrawVertices(const GpuDrawState& state, const SceneVertex* vertices, int vertexCount);
// Shows the back buffer in the window, scaled to the window's size.
void gpuPresent();
// Copies the back buffer as rows from the top, `pitch` bytes apart (pitch ≥
// 4·width): the picture last drawn. False when there is none.
bool gpuReadBackBuffer(uint8_t* pixels, int pitch);
// The same in two halves, so that drawing the next picture need not wait for
// the copy: gpuReadBackStart has the back buffer copied into one of two
// pixel buffers and returns at once (false when it cannot); gpuReadBackFinish
// waits for the oldest copy started and not yet finished and writes it as
// rows from the top (its alpha as the passes left it, which only a picture
// with transparency would show). gpuReadBacksPending counts those started
// and not finished; at most two can be.
bool gpuReadBackStart();
bool gpuReadBackFinish(uint8_t* pixels, int pitch);
int gpuReadBacksPending();

// Renders one line of text as the old text call did, into a boxWidth ×
// boxHeight image (4 bytes a pixel, top row first): background filled with
// backColour, `text` (Latin-1) at the top left in textColour, bold, smoothed,
// from the face `fontName` with a cell height of pointSize/72 inch at 96 dpi.
// False when the face or the text machinery is not available.
bool platformRenderTextLine(uint8_t* pixels, int boxWidth, int boxHeight, const char* text,
                            int pointSize, uint32_t textColour, uint32_t backColour,
                            const char* fontName);
// The same with the face's cell cellPixels tall and every glyph drawn
// widthScale times as wide (the font texture is made at the size its glyphs
// take on the screen).
bool platformRenderTextLineScaled(uint8_t* pixels, int boxWidth, int boxHeight, const char* text,
                                  double cellPixels, double widthScale, uint32_t textColour,
                                  uint32_t backColour, const char* fontName);
