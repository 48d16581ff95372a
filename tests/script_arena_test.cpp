// World commands and arena builds: what a text puts into the world.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_state.h"
#include "app/editor_window.h"
#include "physics/box.h"
#include "script/arena.h"
#include "script/arena_build.h"
#include "script/compiler.h"
#include "script/register_code.h"
#include "sim/simulation.h"

namespace {

const float pi = 3.1415927f;

class ScriptArena : public ::testing::Test {
 protected:
  void SetUp() override {
    editorMode = 0;
    std::fesetround(FE_DOWNWARD);
  }
  void TearDown() override { std::fesetround(FE_TONEAREST); }

  // Builds text; returns the error message or "".
  static std::string build(const std::string& text) {
    compileAndApply(text.c_str());
    return lastArenaError() ? lastArenaError() : "";
  }
  static int staticCount() {
    int n = 0;
    for (int i = 0; i < world.boxCount; ++i) n += world.boxes[i].isStatic;
    return n;
  }
};

TEST_F(ScriptArena, NoTextGivesTheGroundAlone) {
  world.startSpotCount = 3;
  world.gameState = StateOver;
  world.overTicks = 5;
  world.tickCount = 99;
  compileAndApply(nullptr);
  EXPECT_EQ(lastArenaError(), nullptr);
  ASSERT_EQ(world.boxCount, 1);
  const Box& ground = world.boxes[0];
  EXPECT_EQ(ground.isStatic, 1);
  EXPECT_EQ(ground.material, 1);
  EXPECT_EQ(ground.position.y, -20);
  EXPECT_EQ(world.startSpotCount, 0);
  EXPECT_EQ(world.gameState, StateWaiting);
  EXPECT_EQ(world.overTicks, 0);
  EXPECT_EQ(world.tickCount, 0);
  EXPECT_EQ(world.placeOf[0], -1);
}

TEST_F(ScriptArena, AnErrorLeavesAnEmptyWorldAndWarns) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(build("addbox(vec(1,1,1),vec(0,5,0),0,0); man(vec(0,0,0),vec(0,0,1),0); addbox("),
            "Value or ( expected");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error in MOD file: Value or ( expected \xe2\x80\x94 line 1, column 73\n");
  EXPECT_EQ(lastArenaErrorLine(), 1);
  EXPECT_EQ(lastArenaErrorColumn(), 73);
  EXPECT_EQ(world.boxCount, 0);  // the ground too
  EXPECT_EQ(build("addbox(vec(1,1,1),vec(0,5,0),0,0); addbox(vec(1,1,1),vec(0,8,0),0,0);"), "");
  EXPECT_EQ(world.boxCount, 3);
}

struct BoxCase {
  const char* text;
  int material;
  int isStatic;
  float breakThreshold;
};

TEST_F(ScriptArena, AddboxAndBreakabilityShapeTheLastBox) {
  const BoxCase cases[] = {
      {"addbox(vec(1,1,1), vec(0,5,0), 40, 1)", 31, 1, 100000},
      {"addbox(vec(1,1,1), vec(0,5,0), 0-3, 1)", 0, 1, 100000},
      {"addbox(vec(1,1,1), vec(0,5,0), 7.9, 0.9)", 7, 0, 100000},
      {"addbox(vec(1,1,1), vec(0,5,0), 0/0, 0-1)", 0, 1, 100000},
      // Out of the integer range: truncated toward zero, then clamped.
      {"addbox(vec(1,1,1), vec(0,5,0), 1/0, 1/0)", 31, 1, 100000},
      {"addbox(vec(1,1,1), vec(0,5,0), 10000000000, 0-10000000000)", 31, 1, 100000},
      {"addbox(vec(1,1,1), vec(0,5,0), 0-1/0, 0/0)", 0, 0, 100000},  // no number is 0
      {"addbox(vec(1,1,1), vec(0,5,0), 2, 0); breakability(3)", 2, 0, 10},
      {"addbox(vec(1,1,1), vec(0,5,0), 2, 0); breakability(250)", 2, 0, 250},
  };
  for (const BoxCase& c : cases) {
    ASSERT_EQ(build(c.text), "") << c.text;
    ASSERT_EQ(world.boxCount, 2) << c.text;
    const Box& box = world.boxes[1];
    EXPECT_EQ(box.material, c.material) << c.text;
    EXPECT_EQ(box.isStatic, c.isStatic) << c.text;
    EXPECT_EQ(box.breakThreshold, c.breakThreshold) << c.text;
    EXPECT_EQ(box.position.y, 5) << c.text;
  }
  // Without a box, the box commands do nothing (the ground is never the last box).
  ASSERT_EQ(build("breakability(500); turnto(vec(1,0,0)); cutplane(vec(0,1,0), 0)"), "");
  EXPECT_EQ(world.boxes[0].breakThreshold, 100000);
  EXPECT_EQ(world.boxes[0].orientation.m[0][0], 1);
}

TEST_F(ScriptArena, TurntoTurnsTheLastBox) {
  ASSERT_EQ(build("addbox(vec(1,1,1), vec(0,5,0), 0, 0); turnto(vec(0,0,1))"), "");
  const Mat3 unchanged = world.boxes[1].orientation;
  EXPECT_EQ(unchanged.m[0][0], 1);
  EXPECT_EQ(unchanged.m[1][1], 1);
  EXPECT_EQ(unchanged.m[2][2], 1);

  ASSERT_EQ(build("addbox(vec(1,1,1), vec(0,5,0), 0, 0); turnto(vec(1,0,0))"), "");
  Mat3 expected = identity();
  rotateRows02(expected, pi / 2);
  const Mat3& turned = world.boxes[1].orientation;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(turned.m[r][c], expected.m[r][c], 1e-6f) << r << c;
}

TEST_F(ScriptArena, RandomDrawsFreshVectorsInTheUnitCube) {
  ASSERT_EQ(build("x=random(0); y=random(0);"), "");
  const Vec3 x = findVariable("x")->operand.value;
  const Vec3 y = findVariable("y")->operand.value;
  EXPECT_FALSE(x.x == y.x && x.y == y.y && x.z == y.z);
  for (float v : {x.x, x.y, x.z, y.x, y.y, y.z}) {
    EXPECT_GE(v, -1);
    EXPECT_LT(v, 1);
  }
}

TEST_F(ScriptArena, ManRecordsStartSpotsOutsideTheEditor) {
  ASSERT_EQ(build("man(vec(0,0,-25),vec(0,0,1),2); man(vec(25,0,0),vec(-1,0,0),0);"
                  "man(vec(1,2,3),vec(0,0,-1),0); man(vec(1,2,3),vec(1,0,0),0)"),
            "");
  ASSERT_EQ(world.startSpotCount, 4);
  EXPECT_EQ(world.startSpots[0].position.z, -25);
  const float facings[] = {0, -pi / 2, pi, pi / 2};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(world.startSpots[i].facing, facings[i], 1e-6f) << i;

  ASSERT_EQ(build("repeat(12){ man(vec(1,2,3),vec(1,0,0),0); }"), "");
  EXPECT_EQ(world.startSpotCount, 9);  // spots past the ninth are ignored
}

TEST_F(ScriptArena, TheBoxTableLimitStopsTheText) {
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(build("repeat(511){ addbox(vec(1,1,1), vec(0,5,0), 0, 1); }"), "");
  EXPECT_EQ(world.boxCount, 512);
  const int refusedBefore = world.refusedBoxes;  // counted over the whole process
  EXPECT_EQ(build("repeat(512){ addbox(vec(1,1,1), vec(0,5,0), 0, 1); }"),
            "Too many boxes: at most 512 in a world, the ground included");
  EXPECT_EQ(world.boxCount, 0);
  EXPECT_EQ(world.refusedBoxes, refusedBefore);  // refused before the table overflowed
  ::testing::internal::GetCapturedStderr();
}

// Statement values nobody reads keep no register: an arena of many boxes,
// each with several commands, is not stopped by the register file.
TEST_F(ScriptArena, ManyCommandStatementsNeedNoRegisters) {
  ASSERT_EQ(build("repeat(300){ addbox(vec(1,1,1), vec(0,5,0), 0, 1); breakability(100);"
                  " turnto(vec(1,0,0)); cutplane(vec(0,1,0), 0-0.5); }"),
            "");
  EXPECT_EQ(world.boxCount, 301);
}

// A log cut around its axis: 129 sides still fit the room a shape has for
// corners and faces; the 130th cut would leave an invisible box, so the
// text is refused.
TEST_F(ScriptArena, ACutShapeIsBuiltWholeOrRefused) {
  const std::string log = "addbox(vec(8,17,10),vec(0,0,0),6,1); p=vec(0,1,0); repeat(";
  const std::string cuts = "){ p=rot(p,vec(pi*2/";
  auto text = [&](int sides) {
    return log + std::to_string(sides) + cuts + std::to_string(sides) + ",0,0)); cutplane(p, 0-6); }";
  };
  ASSERT_EQ(build(text(129)), "");
  EXPECT_EQ(world.boxes[1].faceCount, 2 + 129);
  EXPECT_EQ(world.boxes[1].disabled, 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(build(text(130)), "Too many cuts: a shape is cut while it has at most 256 corners and 256 faces");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(world.boxCount, 0);
  // Cutting everything away is no error: the box is simply empty.
  ASSERT_EQ(build("addbox(vec(1,1,1),vec(0,5,0),0,0); cutplane(vec(0,1,0), 5)"), "");
  EXPECT_EQ(world.boxes[1].faceCount, 0);
}

struct RefusedCase {
  const char* text;
  const char* message;
  int line, column;
};

// Texts a build refuses, each with the place the compiler stopped at.
TEST_F(ScriptArena, RefusedTextsSayWhatAndWhere) {
  const RefusedCase cases[] = {
      {"addbox(vec(1,1,1),vec(0,5,0),0,0); vec(1,2)", "Unexpected )", 1, 43},
      {"man(vec(0,0,0),vec(0,0,1),0);\nman(vec(0/0,0,0),vec(0,0,1),0);", "man needs a finite position and direction", 2,
       31},
      {"man(vec(0,1/0,0),vec(0,0,1),0)", "man needs a finite position and direction", 1, 31},
      {"man(vec(0,0,0),vec(0/0,0,1),0)", "man needs a finite position and direction", 1, 31},
      {"n=0/0;\nrepeat(n){}", "Parameter of repeat must be definit", 2, 10},
      {"spot(1)={man(vec(0,0,0),vec(0,0,1),0)}", "Parameter variables exlected", 1, 6},
  };
  ::testing::internal::CaptureStderr();
  for (const RefusedCase& c : cases) {
    EXPECT_EQ(build(c.text), c.message) << c.text;
    EXPECT_EQ(lastArenaErrorLine(), c.line) << c.text;
    EXPECT_EQ(lastArenaErrorColumn(), c.column) << c.text;
    EXPECT_EQ(world.boxCount, 0) << c.text;
    EXPECT_EQ(world.startSpotCount, 0) << c.text << ": spots recorded before the error are gone too";
  }
  ::testing::internal::GetCapturedStderr();
  // A start spot far away but finite is the text's own business.
  ASSERT_EQ(build("man(vec(0,100000,0),vec(0,0,0),0)"), "");
  EXPECT_EQ(world.startSpotCount, 1);
  EXPECT_EQ(lastArenaErrorLine(), 0);
}

struct ErrorRow {
  std::string text;
  const char* message;
};

struct FileCase {
  std::string bytes;
  const char* message;  // null: may be compiled
  int line, column;
};

TEST(ArenaFileCheck, LongFilesAndNulBytesAreRefusedWithTheirPlace) {
  std::string lines;
  for (int i = 0; i < 4095; ++i) lines += std::string(15, ' ') + "\n";  // 65520 bytes
  const FileCase cases[] = {
      {"", nullptr, 0, 0},
      {std::string(65535, ' '), nullptr, 0, 0},
      {std::string(65536, ' '), "Arena file longer than 65535 bytes", 1, 65536},
      {lines + std::string(20, 'x'), "Arena file longer than 65535 bytes", 4096, 16},
      {std::string("x=1;\nx=2;\0x=3;", 15), "NUL byte in arena file", 2, 5},
      {std::string("\0", 1), "NUL byte in arena file", 1, 1},
  };
  for (const FileCase& c : cases) {
    int line = -1, column = -1;
    const char* message = checkArenaFile(c.bytes.data(), c.bytes.size(), line, column);
    EXPECT_STREQ(message, c.message) << c.bytes.size();
    EXPECT_EQ(line, c.line) << c.bytes.size();
    EXPECT_EQ(column, c.column) << c.bytes.size();
  }
}

TEST_F(ScriptArena, UserFunctionsSurviveFromOneBuildToTheNext) {
  ASSERT_EQ(build("pillar(pos)={ addbox(vec(1,4,1), pos, 3, 1); };"), "");
  EXPECT_EQ(world.boxCount, 1);
  ASSERT_EQ(build("pillar(vec(0,4,0)); pillar(vec(5,4,0));"), "");
  EXPECT_EQ(world.boxCount, 3);
  EXPECT_EQ(world.boxes[2].position.x, 5);
}

struct ArenaCase {
  int index;
  int boxes;        // the ground included
  int staticBoxes;  // the ground included
  int breakable;    // boxes with a threshold below the default
  Vec3 spots[4];
  float facings[4];
};

TEST_F(ScriptArena, BuiltInArenasBuildWhatTheyDescribe) {
  const Vec3 p5{40, 44, 0};  // the landing of "I go downstairs"
  const ArenaCase cases[] = {
      {1, 19, 16, 17, {{0, 0, -25}, {0, 0, 25}, {25, 0, 0}, {-25, 0, 0}}, {0, pi, -pi / 2, pi / 2}},
      {2, 22, 18, 18, {{0, 20, -20}, {0, 20, 20}, {20, 20, 0}, {-20, 20, 0}}, {0, pi, -pi / 2, pi / 2}},
      {3, 8, 5, 0, {{0, 8, -28}, {0, 8, 28}, {0, 8, -18}, {0, 8, 18}}, {0, pi, 0, pi}},
      {4, 7, 6, 2, {{0, 8, -20}, {0, 8, 20}, {0, 8, -30}, {0, 8, 30}}, {0, pi, 0, pi}},
      {5, 32, 32, 16,
       {{p5.x - 11, 52, -15}, {p5.x - 11, 52, 15}, {p5.x + 6, 52, -15}, {p5.x + 6, 52, 15}},
       {0, pi, -pi / 2, -pi / 2}},
  };
  for (const ArenaCase& c : cases) {
    ASSERT_EQ(build(builtInArenaTexts[c.index]), "") << c.index;
    EXPECT_EQ(world.boxCount, c.boxes) << c.index;
    EXPECT_EQ(staticCount(), c.staticBoxes) << c.index;
    int breakable = 0;
    for (int i = 0; i < world.boxCount; ++i) breakable += world.boxes[i].breakThreshold < 100000;
    EXPECT_EQ(breakable, c.breakable) << c.index;
    ASSERT_EQ(world.startSpotCount, 4) << c.index;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(world.startSpots[i].position.x, c.spots[i].x) << c.index << " spot " << i;
      EXPECT_EQ(world.startSpots[i].position.y, c.spots[i].y) << c.index << " spot " << i;
      EXPECT_EQ(world.startSpots[i].position.z, c.spots[i].z) << c.index << " spot " << i;
      EXPECT_NEAR(world.startSpots[i].facing, c.facings[i], 1e-6f) << c.index << " spot " << i;
    }
  }
}

TEST_F(ScriptArena, TheSeesawRestsOnAThirtyThreeSidedLog) {
  ASSERT_EQ(build(builtInArenaTexts[3]), "");
  const Box& log = world.boxes[4];
  EXPECT_EQ(log.isStatic, 1);
  EXPECT_EQ(log.faceCount, 2 + 33);
  for (int i = 0; i < log.vertexCount; ++i) {
    const Vec3 p = log.vertices[i].position;
    EXPECT_NEAR(std::fabs(p.x), 8, 1e-3f) << i;
    const float r = std::sqrt(p.y * p.y + p.z * p.z);
    EXPECT_GE(r, 6 - 1e-3f) << i;
    EXPECT_LE(r, 6 / std::cos(pi / 33) + 1e-3f) << i;
  }
  const Box& plank = world.boxes[5];
  EXPECT_EQ(plank.isStatic, 0);
  EXPECT_EQ(plank.position.y, 7);
}

TEST_F(ScriptArena, TheStageHasItsBreakablePlanks) {
  ASSERT_EQ(build(builtInArenaTexts[4]), "");
  EXPECT_EQ(world.boxes[3].breakThreshold, 210);  // the stage, static
  EXPECT_EQ(world.boxes[3].isStatic, 1);
  EXPECT_EQ(world.boxes[6].breakThreshold, 270);  // the loose plank underneath
  EXPECT_EQ(world.boxes[6].isStatic, 0);
}

// The editor configuration builds the editor's text (whatever the argument),
// shows the outcome in the caption and lists the values in "asm.txt".
class ScriptEditorBuild : public ScriptArena {
 protected:
  void SetUp() override {
    ScriptArena::SetUp();
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // A folder of its own: tests run side by side must not share "edited.txt".
    char pattern[] = "/tmp/grappler-script-editor-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    editorMode = 1;
  }
  void TearDown() override {
    editorMode = 0;
    EXPECT_EQ(chdir(previous), 0);
    if (!dir.empty()) std::filesystem::remove_all(dir);
    ScriptArena::TearDown();
  }
  std::string dir;
  // Makes text the editor's text (as if loaded from "edited.txt") and builds it.
  static void buildInEditor(const char* text) {
    { std::ofstream("edited.txt") << text; }
    loadEditedFile();
    compileAndApply("this argument is ignored in the editor");
  }
  static std::string listing() {
    std::ifstream in("asm.txt");
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : "(none)";
  }
  char previous[4096];
};

TEST_F(ScriptEditorBuild, AnEmptyTextGivesTheGroundAndNoListing) {
  buildInEditor("");
  EXPECT_EQ(lastArenaError(), nullptr);
  EXPECT_EQ(world.boxCount, 1);
  EXPECT_STREQ(editorCaption(), "Tumblefolk level editor");
  EXPECT_EQ(listing(), "(none)");
}

// Without "edited.txt" the editor starts on an arena that builds: a
// platform, four posts and the drum on the ground and, the editor's way, two
// wrestlers of 15 boxes where its start spots are.
TEST_F(ScriptEditorBuild, WithoutEditedTxtTheExampleArenaIsBuilt) {
  ASSERT_EQ(loadEditedFile(), EditedFileLoad::Missing);
  compileAndApply("this argument is ignored in the editor");
  EXPECT_EQ(lastArenaError(), nullptr);
  EXPECT_STREQ(editorCaption(), "Tumblefolk level editor");
  EXPECT_EQ(world.boxCount, 1 + 6 + 2 * 15);
}

TEST_F(ScriptEditorBuild, AnErrorShowsInTheCaptionUntilTheTextIsComplete) {
  buildInEditor("addbox(vec(1,1,1),vec(0,5,0),0,0);addbox(");
  EXPECT_STREQ(editorCaption(), "Value or ( expected \xe2\x80\x94 line 1, column 42");
  EXPECT_EQ(editorErrorMark().line, 1);
  EXPECT_EQ(editorErrorMark().column, 42);
  EXPECT_EQ(world.boxCount, 0);
  buildInEditor("addbox(vec(1,1,1),vec(0,5,0),0,0);addbox(vec(1,1,1),vec(0,8,0),0,0)");
  EXPECT_STREQ(editorCaption(), "Tumblefolk level editor");
  EXPECT_EQ(editorErrorMark().line, 0);
  EXPECT_EQ(world.boxCount, 3);
  EXPECT_EQ(listing(), "Const: r0 = 0,0,0\nRESULT: r0\n");
}

// The value of a function without expression statements is the last value,
// which starts every build as the constant (0,0,0): play and the editor build
// the same world from the same text, whatever was built before.
TEST_F(ScriptEditorBuild, PlayAndTheEditorBuildTheSameWorld) {
  const char* text = "g()={x=5;}; y=g(); addbox(vec(1,1,1),vec(0,5,0)+y,0,1);";
  for (int mode : {0, 1, 0}) {
    editorMode = mode;
    ASSERT_EQ(build("7"), "");
    if (mode) buildInEditor(text);
    else compileAndApply(text);
    ASSERT_EQ(lastArenaError(), nullptr) << mode;
    ASSERT_EQ(world.boxCount, 2) << mode;
    EXPECT_EQ(world.boxes[1].position.y, 5) << mode;
    EXPECT_EQ(world.boxes[1].isStatic, 1) << mode;
  }
}

TEST_F(ScriptEditorBuild, ManBuildsWrestlersThatFaceTheirNearestOpponent) {
  std::string text = builtInArenaTexts[1];
  text += "man(vec(0,0,40),vec(0,0,1),2);";  // a fifth is ignored
  buildInEditor(text.c_str());
  ASSERT_EQ(lastArenaError(), nullptr);
  ASSERT_EQ(world.wrestlerCount, 4);
  EXPECT_EQ(world.boxCount, 19 + 4 * 15);
  EXPECT_EQ(world.startSpotCount, 0);
  const int kinds[] = {0, 1, 2, 2};  // from the kinds 2, 3, 0, 1 of the text
  for (int i = 0; i < 4; ++i) {
    const Man& man = world.wrestlers[i];
    EXPECT_EQ(man.controllerKind, kinds[i]) << i;
    EXPECT_EQ(man.action, 1) << i;
    ASSERT_NE(man.opponent, nullptr) << i;
    EXPECT_NE(man.opponent, &man) << i;
  }
  // (0,0,-25) is nearer to (25,0,0) and (-25,0,0) than to (0,0,25); the first of them wins.
  EXPECT_EQ(world.wrestlers[0].opponent, &world.wrestlers[2]);

  buildInEditor((text + "oops").c_str());
  EXPECT_EQ(world.wrestlerCount, 0);
  EXPECT_EQ(world.boxCount, 0);
}

// Linked code may put a command's result in the slot of its own argument:
// the size below (r1) is also where addbox's result goes.
TEST_F(ScriptEditorBuild, LinkedCommandsReadTheirArgumentsBeforeTheResult) {
  // Texts never meet a register operand now; a last value naming one makes
  // the calls on it linked code, as a build in the editor runs it.
  beginArenaBuild();
  registerWorldCommands();
  resetCompiler();
  scriptCompiler.lastValue = Operand{0, {0, 0, 0}};
  compileStatements("nothing()={}; b=nothing(); s=b+vec(1,1,1); addbox(s, vec(0,5,0), 0, 0)");
  ASSERT_EQ(scriptCompiler.error, 0);
  linkProgram("asm.txt");
  runProgram();
  endArenaBuild(false);
  EXPECT_EQ(listing(),
            "Const: r0 = 1,1,1\nConst: r2 = 0,5,0\nConst: r3 = 0,0,0\nConst: r4 = 0,0,0\n"
            "op+ r1, r0,r0\naddbox r1, r1,r2,r3,r4\nRESULT: r1\n");
  ASSERT_EQ(world.boxCount, 2);  // built when the linked program ran
  float top = -1e9f;
  for (int i = 0; i < world.boxes[1].vertexCount; ++i) top = std::max(top, world.boxes[1].vertices[i].position.y);
  EXPECT_EQ(top, 2);  // half extents r0 + r0 = (2,2,2)
}

// README's limits and messages tables: every message an arena text can meet,
// each made by a text and listed there word for word.
TEST_F(ScriptArena, TheReadmeListsEveryMessageATextCanMeet) {
  std::ifstream in(std::string(GRAPPLER_SOURCE_DIR) + "/README.md");
  std::stringstream readmeStream;
  readmeStream << in.rdbuf();
  const std::string readme = readmeStream.str();
  auto repeated = [](const std::string& piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  std::string functions, variables;
  for (int i = 0; i < 1025; ++i) functions += "rf" + std::to_string(i) + "()={1};";
  for (int i = 0; i < 4094; ++i) variables += "v" + std::to_string(i) + "=1;";
  const std::string log = "addbox(vec(8,17,10),vec(0,0,0),6,1); p=vec(0,1,0);"
                          "repeat(130){ p=rot(p,vec(pi*2/130,0,0)); cutplane(p, 0-6); }";
  const ErrorRow rows[] = {
      {"repeat(512){ addbox(vec(1,1,1), vec(0,5,0), 0, 1); }", "Too many boxes: at most 512 in a world, the ground included"},
      {"1" + repeated("+1", 64), "Too many operands: at most 64 in one expression level"},
      {"f(a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q)={1}", "Too many parameters: at most 16"},
      {variables, "Too many variables: at most 4096"},
      {functions, "Too many user functions: at most 1024 in one build"},
      {"r()={r()}; r()", "Nesting too deep: at most 200 open parentheses, blocks and calls"},
      {"repeat(100000){repeat(100000){x=1;}}", "Arena text runs too long: endless repeat or recursion?"},
      {"abcdefghijklmnop=1", "identifier too long"},
      {log, "Too many cuts: a shape is cut while it has at most 256 corners and 256 faces"},
      {"abs()", "Value or ( expected"},
      {"1 2", "Operator expected"},
      {"vec(1,2)", "Unexpected )"},
      {"vec(1,2,3,4)", "Expected )"},
      {"vec(1;2,3)", "More parameters expected"},
      {"nothing", "No such command or variable"},
      {"nothing(1)", "Undefined Function"},
      {"f()={1}; f(1)", "No parameter expected"},
      {"-abs(1)", "minus not supported now"},
      {"x=1; -x", "minus not supported before a variable: write 0-name"},
      {"pi=3", "Constant cannot be modified"},
      {"abs(a)={1}", "Default function cannot be overriden"},
      {"f(1)={1}", "Parameter variables exlected"},
      {"f(a)=1", "{ expected to define function"},
      {"f(a)={1", "function definition not closed by }"},
      {"repeat 2 {}", "( expected after repeat"},
      {"repeat(2) x=1", "{ expected for repeat"},
      {"repeat(2){ x=1;", "{ for repeat must be closed by }"},
      {"repeat(0/0){}", "Parameter of repeat must be definit"},
      {"repeat(0-1){}", "Parameter of repeat cannot be negative"},
      {"man(vec(0,0/0,0),vec(0,0,1),0)", "man needs a finite position and direction"},
  };
  ::testing::internal::CaptureStderr();
  for (const ErrorRow& row : rows) {
    EXPECT_EQ(build(row.text), row.message) << row.text.substr(0, 80);
    EXPECT_NE(readme.find("\"" + std::string(row.message) + "\""), std::string::npos) << row.message;
  }
  ::testing::internal::GetCapturedStderr();
  for (const char* fileMessage : {"Arena file longer than 65535 bytes", "NUL byte in arena file"})
    EXPECT_NE(readme.find("\"" + std::string(fileMessage) + "\""), std::string::npos) << fileMessage;
}

// The modders' reference must show an arena that builds.
TEST_F(ScriptArena, TheReadmeExampleBuilds) {
  std::ifstream in(std::string(GRAPPLER_SOURCE_DIR) + "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  const std::string text = readme.str();
  const size_t start = text.find("post(pos)={");
  ASSERT_NE(start, std::string::npos);
  const size_t end = text.find("```", start);
  ASSERT_EQ(build(text.substr(start, end - start)), "");
  EXPECT_EQ(world.boxCount, 1 + 1 + 4 + 1);
  EXPECT_EQ(world.boxes[6].faceCount, 2 + 12);
  EXPECT_EQ(world.startSpotCount, 2);
}

}  // namespace
