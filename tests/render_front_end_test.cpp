// The renderer's front end: the lists a frame hands to the device, built and
// checked without any device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/app_state.h"
#include "math/nearest_rounding.h"
#include "physics/box_table.h"
#include "render/box_geometry.h"
#include "render/projection.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/shadows.h"
#include "render/text.h"
#include "sim/simulation.h"
#include "tests/physics_scene.h"

namespace {

class RenderFrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    clearBoxTable();
    world.tickCount = 0;
    world.cameraPosition = makeVec3(0, 0, 0);
    world.cameraOrientation = identity();
    world.shadowLength = 150;
  }
};

// Screen position (x right, y down) of a world point through view and projection.
void toScreen(Vec3 v, float& x, float& y) {
  float in[4] = {v.x, v.y, v.z, 1}, mid[4] = {}, clip[4] = {};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k) mid[c] += in[k] * viewMatrix[4 * k + c];
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k) clip[c] += mid[k] * projectionMatrix[4 * k + c];
  x = clip[0] / clip[3];
  y = -clip[1] / clip[3];
}

TEST_F(RenderFrontEnd, FacesTurnedToTheCameraAreTheOnesLeftByCounterClockwiseCulling) {
  Box* box = createBox(makeVec3(1, 2, 3), makeVec3(0, 0, 0), 0, 0.0625f);
  rotateRowsByVector(box->orientation, makeVec3(0.3f, 0.5f, 0.1f));
  aspectRatio = 4.0f / 3.0f;
  setProjection();
  for (Vec3 eye : {makeVec3(3, 4, -10), makeVec3(-8, -3, 5), makeVec3(0.5f, 9, 0.5f)}) {
    setViewTransform(lookAt(eye, makeVec3(0, 0, 0)), eye);
    beginPass(makeVec3(0, 1, 0));
    buildBoxGeometry(*box);
    ASSERT_EQ(renderState.passTriangleCount, 12);
    int visible = 0;
    for (int t = 0; t < 12; ++t) {
      const SceneVertex* v = renderState.passVertices + 3 * t;
      Vec3 outward = cross(sub(v[1].position, v[0].position), sub(v[2].position, v[0].position));
      bool facesCamera = dot(outward, sub(eye, v[0].position)) > 0;
      float ax, ay, bx, by, cx, cy;
      toScreen(v[0].position, ax, ay);
      toScreen(v[1].position, bx, by);
      toScreen(v[2].position, cx, cy);
      float clockwiseArea = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
      EXPECT_EQ(clockwiseArea > 0, facesCamera) << "triangle " << t;
      visible += facesCamera;
    }
    EXPECT_GE(visible, 2);
    EXPECT_LE(visible, 6);
  }
}

TEST_F(RenderFrontEnd, FaceColourEncodesTheLightInTheFaceFrame) {
  struct Case {
    Vec3 light, normal;
    Vec3 tangent1;
    uint32_t colour;
  } cases[] = {
      // Inward normal (0,0,-1): reference axis y, so the first tangent is y × n.
      {{0, 0, 1}, {0, 0, -4}, {-1, 0, 0}, 0xFF8080},
      // Inward normal (0,-1,0): reference axis x.
      {{0, 1, 0}, {0, -2, 0}, {0, 0, -1}, 0xFF8080},
      // Light along the face: 128 for the normal, all of it on the second tangent (-1,0,0).
      {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}, 0x80FF80},
      // Light from inside: red 1.
      {{0, -1, 0}, {0, -1, 0}, {0, 0, -1}, 0x018080},
  };
  for (const Case& c : cases) {
    Vec3 t1, t2;
    EXPECT_EQ(faceLightColour(c.light, c.normal, &t1, &t2), c.colour);
    EXPECT_NEAR(t1.x, c.tangent1.x, 1e-6);
    EXPECT_NEAR(t1.y, c.tangent1.y, 1e-6);
    EXPECT_NEAR(t1.z, c.tangent1.z, 1e-6);
  }
}

TEST_F(RenderFrontEnd, TextureCoordinatesFollowTheTangentsAndOrigin) {
  Box* box = createBox(makeVec3(1, 1, 1), makeVec3(5, 0, 0), 0, 0.5f);
  box->textureOrigin = makeVec3(2, 0, 0);
  beginPass(makeVec3(0, 1, 0));
  buildBoxGeometry(*box);
  // The first face is the top (corners 2,3,7,6 at y = +1... inward normal down).
  for (int v = 0; v < 3; ++v) {
    const SceneVertex& sv = renderState.passVertices[v];
    Vec3 local = sub(sv.position, box->position);
    Vec3 t1, t2;
    faceLightColour(makeVec3(0, 1, 0), box->faces[0].normal, &t1, &t2);
    EXPECT_FLOAT_EQ(sv.u, dot(scale(t1, 0.5f), add(local, box->textureOrigin)));
    EXPECT_FLOAT_EQ(sv.v, dot(scale(t2, 0.5f), add(local, box->textureOrigin)));
  }
}

TEST_F(RenderFrontEnd, CountingSortGroupsByMaterialKeepingCreationOrder) {
  const int materials[] = {5, 2, 5, 0};
  for (int m : materials) createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), m, 0.0625f);
  world.boxes[3].disabled = 1;  // adds nothing
  beginPass(makeVec3(0, 1, 0));
  for (int b = 0; b < world.boxCount; ++b) buildBoxGeometry(world.boxes[b]);
  sortPassTriangles();
  ASSERT_EQ(renderState.passTriangleCount, 36);
  EXPECT_EQ(renderState.materialCount[0], 0);
  EXPECT_EQ(renderState.materialCount[2], 12);
  EXPECT_EQ(renderState.materialCount[5], 24);
  EXPECT_EQ(renderState.materialFirst[2], 0);
  EXPECT_EQ(renderState.materialFirst[5], 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(renderState.sortedTriangles[i], 12 + i);  // box 1
  for (int i = 0; i < 12; ++i) EXPECT_EQ(renderState.sortedTriangles[12 + i], i);  // box 0
  for (int i = 0; i < 12; ++i) EXPECT_EQ(renderState.sortedTriangles[24 + i], 24 + i);  // box 2
}

TEST_F(RenderFrontEnd, FullPassListsDropTrianglesInsteadOfOverrunning) {
  beginPass(makeVec3(0, 1, 0));
  Box* box = createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 300, 0.0625f);  // material clamped
  renderState.passTriangleCount = maxPassTriangles - 5;
  renderState.passVertexCount = 3 * renderState.passTriangleCount;
  buildBoxGeometry(*box);
  EXPECT_EQ(renderState.passTriangleCount, maxPassTriangles);
  EXPECT_EQ(renderState.droppedTriangles, 7);
  EXPECT_EQ(renderState.materialCount[materialSlots - 1], 5);
}

TEST_F(RenderFrontEnd, ShadowQuadsStandOnTheSilhouetteAndReachAwayFromTheLight) {
  Box* box = createBox(makeVec3(1, 1, 1), makeVec3(0, 3, 0), 0, 0.0625f);
  world.shadowLength = 40;
  // From straight above the silhouette is the bottom rim (the sides are edge-on).
  beginPass(makeVec3(0, 1, 0));
  buildBoxGeometry(*box);
  ASSERT_EQ(renderState.shadowVertexCount, 4 * 6);
  for (int i = 0; i < renderState.shadowVertexCount; ++i) {
    Vec3 p = renderState.shadowVertices[i];
    EXPECT_TRUE(p.y == 2 || p.y == 2 - 40) << p.y;
  }
  // From a slanted light three faces are lit and six edges make the silhouette.
  Vec3 light = lightOfPass(0, 1);
  beginPass(light);
  buildBoxGeometry(*box);
  ASSERT_EQ(renderState.shadowVertexCount, 6 * 6);
  for (int q = 0; q < 6; ++q) {
    const Vec3* v = renderState.shadowVertices + 6 * q;
    // (near, near, far) then (near, far, far): each far corner is a near one pushed by -light·length.
    Vec3 ext = scale(light, -40);
    Vec3 farOfFirst = add(v[0], ext), farOfSecond = add(v[1], ext);
    EXPECT_NEAR(lengthSquared(sub(v[2], farOfSecond)), 0, 1e-6);
    EXPECT_NEAR(lengthSquared(sub(v[4], v[2])), 0, 1e-6);
    EXPECT_NEAR(lengthSquared(sub(v[5], farOfFirst)), 0, 1e-6);
    EXPECT_NEAR(lengthSquared(sub(v[3], v[0])), 0, 1e-6);
  }
  box->disabled = 1;
  beginPass(light);
  buildBoxGeometry(*box);
  EXPECT_EQ(renderState.shadowVertexCount, 0);
  EXPECT_EQ(renderState.passTriangleCount, 0);
}

TEST_F(RenderFrontEnd, LightsAndTheirColours) {
  Vec3 first = lightOfPass(0, 1);
  EXPECT_NEAR(first.x, 0.2592f, 1e-4);
  EXPECT_NEAR(first.y, 0.8639f, 1e-4);
  EXPECT_NEAR(first.z, 0.4319f, 1e-4);
  Vec3 second = lightOfPass(1, 2), expected = makeVec3(0.3f, 1, 0.5f);
  rotateByVector(expected, makeVec3(0, 2.6f, 0));
  expected = normalized(expected);
  EXPECT_NEAR(second.x, expected.x, 1e-5);
  EXPECT_NEAR(second.z, expected.z, 1e-5);
  EXPECT_NEAR(second.y, first.y, 1e-5);
  const struct { int lights; uint32_t colour; } colours[] = {
      {1, 0x483F36}, {2, 0x302A24}, {4, 0x201C18}, {12, 0x080706}};
  for (auto c : colours) EXPECT_EQ(passColour(c.lights), c.colour) << c.lights;
  EXPECT_EQ(clearColourFor(0xFFFEFE), 0x1F2F3Fu);
  EXPECT_EQ(clearColourFor(0), 0u);
}

TEST_F(RenderFrontEnd, ProjectionKeepsTheVerticalAngleOnWideScreens) {
  const struct { float aspect, m11, m22; } cases[] = {
      {4.0f / 3.0f, 1.3032f, 1.7376f}, {16.0f / 9.0f, 1 / 0.97778f, 1 / 0.55f}};
  for (auto c : cases) {
    aspectRatio = c.aspect;
    setProjection();
    EXPECT_NEAR(projectionMatrix[0], c.m11, 1e-3);
    EXPECT_NEAR(projectionMatrix[5], c.m22, 1e-3);
  }
  EXPECT_NEAR(world.input.pickScaleY, 2 * 0.55f / 768, 1e-7);
  EXPECT_EQ(world.input.pickOriginX, -512);
  // The eye lands at the origin; a point ahead of the camera at +z.
  Vec3 eye = makeVec3(1, 2, 3);
  setViewTransform(lookAt(eye, makeVec3(1, 2, 10)), eye);
  EXPECT_NEAR(viewMatrix[12] + eye.x * viewMatrix[0] + eye.y * viewMatrix[4] + eye.z * viewMatrix[8], 0, 1e-5);
  EXPECT_NEAR(viewMatrix[14] + eye.z * viewMatrix[10] + eye.y * viewMatrix[6] + eye.x * viewMatrix[2], 0, 1e-5);
}

TEST_F(RenderFrontEnd, TextQueuesThreeQuadsACharacterAndBreaksLines) {
  beginText();
  drawText(0.2f, 0.6f, "a\nb", 0x80FF0000u);
  ASSERT_EQ(renderState.textVertexCount, 36);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(renderState.textVertices[i].colour, (i % 18) < 12 ? 0x80000000u : 0x80FF0000u);
  // The glyph quad of b starts one line below a, at the same x.
  Vec3 bTopLeft = renderState.textVertices[18 + 12].position;
  Vec3 expected = warp(makeVec3(0.2f, 0.6f - 0.038f, 1));
  EXPECT_NEAR(lengthSquared(sub(bTopLeft, expected)), 0, 1e-10);
  // Cell of 'b' (98): column 2, row 6.
  EXPECT_FLOAT_EQ(renderState.textVertices[30].u, 0.125f);
  EXPECT_FLOAT_EQ(renderState.textVertices[30].v, 0.375f);
  // The outline copies are shifted by -(0.004, 0.004) and +(0.004, 0.004) in the camera plane.
  for (int glyph : {12, 30}) {
    Vec3 at = renderState.textVertices[glyph].position;
    Vec3 below = renderState.textVertices[glyph - 12].position, above = renderState.textVertices[glyph - 6].position;
    EXPECT_NEAR(at.x - below.x, 0.004f, 1e-6);
    EXPECT_NEAR(at.y - below.y, 0.004f, 1e-6);
    EXPECT_NEAR(above.x - at.x, 0.004f, 1e-6);
    EXPECT_NEAR(above.y - at.y, 0.004f, 1e-6);
  }
}

// Every corner of every quad is exactly the wobbled corner of its glyph cell,
// bit for bit, whatever the tick, the line or the glyph's place on it (a
// corner shared by neighbours must not drift from its own warp).
TEST_F(RenderFrontEnd, TextCornersAreTheWarpedCellCornersBitForBit) {
  const NearestRounding nearest;  // as the drawing runs
  world.cameraPosition = makeVec3(3, 25, -70);
  world.cameraOrientation = identity();
  rotateRowsByVector(world.cameraOrientation, makeVec3(0.1f, 0.4f, 0.05f));
  const Vec3 o = mulTransposedVec(world.cameraOrientation, makeVec3(0.004f, 0.004f, 0));
  const Vec3 offsets[3] = {negate(o), o, makeVec3(0, 0, 0)};
  const int cornerOrder[6] = {0, 1, 3, 1, 2, 3};
  for (int tick : {0, 1, 977, 123457}) {
    world.tickCount = tick;
    beginText();
    const float x0 = -0.61f, y0 = 0.37f;
    // A text may start with a line break, and two in a row leave a blank line.
    drawText(x0, y0, "\nWin!\n\nab\ncd e", 0xFFFFFFFFu);
    ASSERT_EQ(renderState.textVertexCount, 10 * 18);
    int glyph = 0;
    float y = y0;
    for (const char* line : {"", "Win!", "", "ab", "cd e"}) {
      float x = x0;
      for (const char* c = line; *c; ++c, ++glyph, x += 0.025f) {
        const Vec3 corner[4] = {warp(makeVec3(x, y, 1)), warp(makeVec3(x + 0.025f, y, 1)),
                                warp(makeVec3(x + 0.025f, y - 0.038f, 1)), warp(makeVec3(x, y - 0.038f, 1))};
        for (int v = 0; v < 18; ++v) {
          const Vec3 expected = add(corner[cornerOrder[v % 6]], offsets[v / 6]);
          const Vec3 got = renderState.textVertices[18 * glyph + v].position;
          EXPECT_TRUE(got.x == expected.x && got.y == expected.y && got.z == expected.z)
              << "tick " << tick << " glyph " << glyph << " vertex " << v;
        }
      }
      y -= 0.038f;
    }
  }
}

// UTF-8 in a text: Latin-1 letters in their cells, the dash and the arrows
// in cells 0x80, 0x81 and 0x82; any other sign, and broken UTF-8, is one '?'.
TEST_F(RenderFrontEnd, TextDrawsLatin1TheDashAndArrowsAndAQuestionMarkForOtherSigns) {
  struct Case {
    const char* text;
    std::vector<int> cells;
  } cases[] = {
      {"a\xE2\x80\x94" "b", {'a', 0x80, 'b'}},
      {"\xE2\x86\x90/\xE2\x86\x92", {0x81, '/', 0x82}},
      {"\xC3\xA9t\xE2\x82\xAC", {0xE9, 't', '?'}},
      {"x\xE2\x80", {'x', '?'}},
      {"\x94z", {'?', 'z'}},
  };
  for (const Case& c : cases) {
    beginText();
    drawText(0, 0, c.text, 0xFFFFFFFFu);
    ASSERT_EQ(renderState.textVertexCount, 18 * int(c.cells.size())) << c.text;
    for (size_t i = 0; i < c.cells.size(); ++i) {
      const SceneVertex& v = renderState.textVertices[18 * i + 12];
      EXPECT_FLOAT_EQ(v.u, 0.0625f * float(c.cells[i] & 15)) << c.text << " glyph " << i;
      EXPECT_FLOAT_EQ(v.v, 0.0625f * float(c.cells[i] / 16)) << c.text << " glyph " << i;
    }
  }
}

TEST_F(RenderFrontEnd, TextQueueStopsAtItsCapacity) {
  beginText();
  static char longText[3000];
  for (int i = 0; i < 2999; ++i) longText[i] = 'x';
  drawText(0, 0, longText, 0xFFFFFFFFu);
  EXPECT_EQ(renderState.textVertexCount, maxTextVertices);
  EXPECT_EQ(renderState.droppedCharacters, 2999 - maxTextVertices / 18);
  beginText();
  EXPECT_EQ(renderState.textVertexCount, 0);
}

TEST_F(RenderFrontEnd, TextMultipliesTheImageInItsColour) {
  // A rendered 2 × 1 box in inverted colours: full text, then background.
  const uint8_t rendered[8] = {255, 255, 255, 255, 0, 0, 0, 255};
  uint8_t image[3 * 4];
  for (uint8_t& b : image) b = 200;
  multiplyTextIntoImage(image, 1, 0, 3, rendered, 2, 1);
  const uint8_t expected[12] = {200, 200, 200, 200, 0, 0, 0, 0, 199, 199, 199, 198};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(image[i], expected[i]) << i;
  uint8_t untouched[4] = {9, 9, 9, 9};
  drawTextIntoImage(untouched, "x", 0, 0, 1, 1, 0, 12, 0, 0xFFFFFF, "Lucida Console");
  EXPECT_EQ(untouched[0], 9);
}

// Text is crisp when the font texture is drawn about texel for pixel: more
// than about 1.4 texels a pixel and the sampler takes the next smaller
// (blurred) level of the font, fewer than about 0.7 and the texture is
// stretched. The font's cells used to be 16 × 16 at every size: blurry at
// 640 × 480, switching level along a line at 800 × 600, and stretched
// upward at the larger sizes. Checked over every text the game shows, at
// the display modes a launcher lists and two window shapes.
TEST_F(RenderFrontEnd, GlyphsDrawAboutTexelForPixelAtEveryPictureSize) {
  const struct {
    int width, height;
  } sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 720}, {1280, 1024},
               {1600, 1200}, {1920, 1080}, {800, 450}, {600, 800}};
  const struct {
    float x, y;
    const char* text;
  } texts[] = {{0.2f, 0.6f, "Controls:\n DOWN      - start match\n ENTER     - Push 1 hand"},
               {-0.8f, 0.6f, "Controls:\n S         - start match\n CTRL      - Push 1 hand"},
               {-0.2f, 0.56f, "Tumblefolk"}, {-0.15f, 0.45f, "Grey guy (player2)"},
               {-0.8f, 0.55f, "Space to restart game"}, {0.27f, -0.5f, "\"Tested on party animals\""},
               {-0.85f, -0.5f, "fernwick.example/tumblefolk"}, {-0.8f, -0.38f, "Screenshot not saved"},
               {-0.8f, -0.418f, "No sound device"}};
  for (const auto& size : sizes) {
    modeWidth = size.width;
    modeHeight = size.height;
    aspectRatio = static_cast<float>(size.width) / static_cast<float>(size.height);
    setProjection();
    setViewTransform(world.cameraOrientation, world.cameraPosition);
    int cw, ch;
    fontCellSize(size.width, size.height, aspectRatio, &cw, &ch);
    float most = 0, least = 100;
    for (int tick : {0, 400, 2000}) {
      world.tickCount = tick;  // the wobble
      for (const auto& t : texts) {
        beginText();
        drawText(t.x, t.y, t.text, 0xFFFFFFFFu);
        // The glyph quad of each character: vertices 12..17 of its 18, Pa, Pb, Pd first.
        for (int first = 12; first < renderState.textVertexCount; first += 18) {
          float ax, ay, bx, by, dx, dy;
          toScreen(renderState.textVertices[first].position, ax, ay);
          toScreen(renderState.textVertices[first + 1].position, bx, by);
          toScreen(renderState.textVertices[first + 2].position, dx, dy);
          // The controls' first line is above the top of a wide picture (as
          // it always was); every other line stays on it.
          if (t.y > 0.59f && ay < -1) continue;
          EXPECT_TRUE(ax > -1 && bx < 1 && ay > -1 && dy < 1)
              << t.text << " leaves the " << size.width << "x" << size.height << " picture";
          const float across = (bx - ax) / 2 * static_cast<float>(size.width);
          const float up = (dy - ay) / 2 * static_cast<float>(size.height);
          for (float texelsPerPixel : {cw / across, ch / up}) {
            most = std::max(most, texelsPerPixel);
            least = std::min(least, texelsPerPixel);
          }
        }
      }
    }
    EXPECT_LT(most, 1.4f) << size.width << "x" << size.height;
    EXPECT_GT(least, 0.7f) << size.width << "x" << size.height;
  }
}

TEST_F(RenderFrontEnd, NormalMapOfFlatAndSteppedHeights) {
  // 2 × 2 heights (blue bytes): a step of 100 between the columns.
  uint8_t heights[16] = {0};
  heights[4] = heights[12] = 100;
  uint8_t normals[16];
  normalMapPixels(heights, 2, 2, -100, normals);
  // Pixel (1,0): dx = 100, dy = 0, L = trunc(-2·sqrt(20000)) = -282.
  EXPECT_EQ(normals[4], static_cast<uint8_t>(100 * 256 / -282 + 127));
  EXPECT_EQ(normals[5], 127);
  EXPECT_EQ(normals[6], static_cast<uint8_t>(-100 * 256 / -282 + 127));
  uint8_t flat[4] = {7, 0, 0, 0}, flatNormal[4];
  normalMapPixels(flat, 1, 1, -100, flatNormal);
  EXPECT_EQ(flatNormal[0], 127);
  EXPECT_EQ(flatNormal[1], 127);
  EXPECT_EQ(flatNormal[2], 255);
  EXPECT_EQ(flatNormal[3], 0);
}

}  // namespace
