#include "render/scene.h"

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "math/nearest_rounding.h"
#include "platform/gl_backend.h"
#include "platform/platform.h"
#include "render/menu_labels.h"
#include "render/notes.h"
#include "render/projection.h"
#include "render/render_settings.h"
#include "render/render_state.h"
#include "render/shadows.h"
#include "render/text.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"
#include "texgen/texture_cache.h"
#include "texgen/texture_generator.h"
#include "texgen/texture_programs.h"

RenderState renderState;

namespace {

int normalMaps[materialSlots];
int colourMaps[materialSlots];

// The material images from the texture generator (through its cache), one
// per texture program; the rows are 4 bytes a pixel, blue first.
std::vector<TextureImage> materialImages() {
  textureCache.enabled = true;
  return generateTextures(gameTexturePrograms, nullptr);
}

// Image i of 8..17 carries the label block i/2 − 4: black on the normal map's
// height image (so the letters stand out), grey on the colour map.
void paintSignLabels(int i, uint8_t* image) {
  if (i < 8 || i >= 18) return;
  const int block = i / 2 - 4;
  const uint32_t colour = i % 2 == 0 ? 0x000000 : 0x7F7F7F;
  for (int line = 0; line < 6 && menuSignLabels[block][line][0]; ++line)
    drawTextIntoImage(image, menuSignLabels[block][line], 10, 6 + 42 * line, textureSize, 246, 32,
                      24, colour, 0xFFFFFF, "Times New Roman");
}

void colourPass() {
  GpuDrawState s;
  s.shade = GpuShade::ColourMap;
  s.blend = GpuBlend::Modulate2x;
  s.textureFactor = world.sceneBrightness;
  for (int m = 0; m < materialSlots; ++m) {
    if (renderState.materialCount[m] == 0) continue;
    s.texture = colourMaps[m];
    gpuDrawScene(s, 3 * renderState.materialFirst[m], 3 * renderState.materialCount[m]);
  }
}

// Problems the game played on past, at the lower left above the menu's
// bottom lines, where no other text is, one a line.
void queueNotes() {
  const char* texts[2];
  const int n = notesToShow(platformMilliseconds(), texts, 2);
  for (int i = 0; i < n; ++i) drawText(-0.8f, -0.38f - 0.038f * static_cast<float>(i), texts[i], 0xE0FFC040u);
}

}  // namespace

int materialNormalMap(int m) { return m >= 0 && m < materialSlots ? normalMaps[m] : 0; }
int materialColourMap(int m) { return m >= 0 && m < materialSlots ? colourMaps[m] : 0; }

int createTexture(const uint8_t* pixels, int width, int height, int singleLevel) {
  return gpuCreateTexture(pixels, width, height, singleLevel == 0);
}

void normalMapPixels(const uint8_t* pixels, int w, int h, int s, uint8_t* out) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = pixels[4 * (y * w + x)];
      const int left = pixels[4 * (y * w + (x + w - 1) % w)];
      const int up = pixels[4 * (((y + h - 1) % h) * w + x)];
      const int dx = c - left, dy = c - up;
      const float sign = s < 0 ? -1.0f : 1.0f;
      const int length = static_cast<int>(sign * 2 * std::sqrt(static_cast<float>(s * s + dy * dy + dx * dx)));
      uint8_t* d = out + 4 * (y * w + x);
      d[0] = static_cast<uint8_t>(dx * 256 / length + 127);
      d[1] = static_cast<uint8_t>(dy * 256 / length + 127);
      d[2] = static_cast<uint8_t>(s * 256 / length + 127);
      d[3] = 0;
    }
}

int createNormalMap(const uint8_t* pixels, int width, int height, int strength) {
  if (strength == 0) strength = -1;  // a zero strength would leave a zero length for flat areas
  std::vector<uint8_t> normals(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  normalMapPixels(pixels, width, height, strength, normals.data());
  return createTexture(normals.data(), width, height, 0);
}

namespace {

// The textures' pixels, ready for upload: the material images with their
// labels painted, the normal maps worked out from their height images.
struct PreparedTextures {
  std::vector<TextureImage> images;
  std::vector<std::vector<uint8_t>> normals;  // per image; empty for a colour map
};
PreparedTextures prepared;
std::thread* preparing = nullptr;  // working out `prepared` while the window opens
FontImage preparedFont;
std::thread* preparingFont = nullptr;  // working out `preparedFont` meanwhile
// The material textures wait for the first picture: it shows the texts on
// the fade's dark (the scene starts all but black), and the scene follows
// from the next picture on.
enum class Materials { Uploaded, AfterFirstPicture, Due };
Materials materials = Materials::Uploaded;

void joinThread(std::thread*& thread) {
  if (thread == nullptr) return;
  thread->join();
  delete thread;
  thread = nullptr;
}

void prepareTextures() {
  const NearestRounding nearest;
  prepared.images = materialImages();
  prepared.normals.assign(prepared.images.size(), {});
  for (int i = 0; i < static_cast<int>(prepared.images.size()); ++i) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(prepared.images[i].pixels);
    paintSignLabels(i, bytes);
    if (!isNormalMapSource(i)) continue;
    std::vector<uint8_t>& normals = prepared.normals[i];
    normals.resize(static_cast<size_t>(textureSize) * textureSize * 4);
    normalMapPixels(bytes, textureSize, textureSize, -100, normals.data());
  }
}

void uploadMaterialTextures() {
  for (int i = 0; i < static_cast<int>(prepared.images.size()); ++i) {
    const int m = materialOfTexture(i);
    if (isNormalMapSource(i)) {
      normalMaps[m] = createTexture(prepared.normals[i].data(), textureSize, textureSize, 0);
    } else {
      colourMaps[m] = createTexture(reinterpret_cast<const uint8_t*>(prepared.images[i].pixels), textureSize,
                                    textureSize, 0);
    }
  }
  prepared = PreparedTextures{};
}

// The material textures, once the first picture is on the screen and their thread is done.
void uploadDueMaterials() {
  if (materials != Materials::Due) return;
  materials = Materials::Uploaded;
  const NearestRounding nearest;
  joinThread(preparing);
  uploadMaterialTextures();
}

}  // namespace

void startPreparingTextures() {
  if (preparing == nullptr) preparing = new std::thread(prepareTextures);
  if (preparingFont == nullptr)
    preparingFont = new std::thread([width = modeWidth, height = modeHeight, aspect = aspectRatio] {
      const NearestRounding nearest;
      preparedFont = makeFontImage(width, height, aspect);
    });
}

void stopPreparingTextures() {
  joinThread(preparingFont);
  joinThread(preparing);
  prepared = PreparedTextures{};
  preparedFont = FontImage{};
  materials = Materials::Uploaded;
}

void buildTextures() {
  const NearestRounding nearest;
  if (preparing != nullptr) {
    joinThread(preparingFont);
    if (!gpuReady()) {  // nothing to draw on: no lettering, no textures
      stopPreparingTextures();
      return;
    }
    uploadFontImage(preparedFont);
    preparedFont = FontImage{};
    materials = Materials::AfterFirstPicture;
    return;
  }
  if (!gpuReady()) return;  // nothing to draw on: no lettering, no textures
  prepareTextures();
  uploadMaterialTextures();
  buildFontTexture();
}

void createVertexBuffers() { setProjection(); }

uint32_t clearColourFor(uint32_t sceneBrightness) {
  const uint32_t x = (sceneBrightness >> 2) & 0x3F;
  return (x * 32961u) & 0x3F3F3Fu;
}

void renderScene(Box* boxes, int count) {
  const NearestRounding nearest;
  setViewTransform(world.cameraOrientation, world.cameraPosition);
  gpuSetTransforms(viewMatrix, projectionMatrix);
  uploadDueMaterials();
  if (materials == Materials::Uploaded) {
    gpuBeginFrame(clearColourFor(world.sceneBrightness));
    lightPasses(boxes, count);
    colourPass();
  } else {
    gpuBeginFrameOnWindow(clearColourFor(world.sceneBrightness));
  }
  fitFontTexture();  // the window may have changed size
  flushText();
  gpuPresent();
  if (materials == Materials::AfterFirstPicture) materials = Materials::Due;
}

int sceneDrawingOff = 0;
const char* sceneCaption = nullptr;

void drawScene() {
  // Without a device the frame's lists would go nowhere: skip them.
  if (!gpuReady() || sceneDrawingOff) {
    gpuPresent();
    return;
  }
  // The notes and the caption belong to one picture: one drawn again without
  // a tick in between (a paused replay) replaces them rather than piling them up.
  if (renderState.pictureTextsFrom >= 0) renderState.textVertexCount = renderState.pictureTextsFrom;
  renderState.pictureTextsFrom = renderState.textVertexCount;
  queueNotes();
  if (sceneCaption) drawText(-0.85f, -0.56f, sceneCaption, 0xd0ffffffu);
  renderScene(world.boxes, world.boxCount);
}
