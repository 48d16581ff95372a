// The level editor window: loading "edited.txt" without ever losing it, the
// rebuild on every change, the text kept in "edited.txt", caption and close.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/app_state.h"
#include "app/editor_window.h"
#include "platform/headless/headless_editor.h"
#include "sim/simulation.h"

namespace {

// Binary mode writes the bytes unchanged, so carriage returns and zero bytes reach the file as
// given.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Each test in a fresh current directory, where "edited.txt" lives.
class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder as the current directory, so the relative name "edited.txt"
    // and its backups land there.
    char pattern[] = "/tmp/grappler-editor-XXXXXX";
    folder = mkdtemp(pattern);
    char here[4096];
    // The previous directory is saved so TearDown can leave the folder before removing it.
    previous = getcwd(here, sizeof here);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    resetAppState();
    // Marks a window as available, so createEditorWindow opens one unless a test turns this off.
    setHeadlessEditorAvailable(true);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous.c_str()), 0);
    std::system(("rm -rf " + folder).c_str());
  }
  std::string folder, previous;
};

TEST(EditorText, InvalidUtf8AndZeroBytesBecomeQuestionMarks) {
  struct Case {
    std::string in, out;
    bool valid;
  };
  // The text is fixed in place and keeps its length: every byte that is not part of a valid
  // character, a zero byte included, becomes one '?', and the result says whether the input was
  // valid.
  const Case cases[] = {
      {"addbox(1);\r\n", "addbox(1);\r\n", true},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {std::string("a\0b", 3), "a?b", false},
      {"\xC0\x80", "??", false},          // overlong zero
      {"\xED\xA0\x80x", "???x", false},   // surrogate
      {"\xF4\x90\x80\x80", "????", false},  // past U+10FFFF
      {"ok\xE2\x82", "ok??", false},      // cut in the middle of a character
      {"\xFF\xFE", "??", false},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(makeShowableText(&text[0], text.size()), c.valid) << c.in;
    EXPECT_EQ(text, c.out);
  }
}

// The example arena of the README, as its "An example" section shows it.
std::string readmeExample() {
  const std::string readme = readWholeFile(std::string(GRAPPLER_SOURCE_DIR) + "/README.md");
  const size_t section = readme.find("### An example");
  // The first fence after the heading opens the block and the next closes it; adding 4 skips the
  // three backticks and the newline.
  const size_t start = readme.find("```\n", section);
  const size_t end = readme.find("```\n", start + 4);
  // "(none)" when the heading or a fence is missing, so a comparison against an empty editor text
  // still fails.
  if (section == std::string::npos || start == std::string::npos || end == std::string::npos) return "(none)";
  return readme.substr(start + 4, end - start - 4);
}

TEST_F(Editor, LoadsEditedTxtOrStartsWithTheReadmesExample) {
  // A missing file gives the example text with no message and no warning, and nothing is written
  // until the user types.
  EXPECT_EQ(loadEditedFile(), EditedFileLoad::Missing);
  EXPECT_EQ(editorText(), readmeExample());
  EXPECT_STREQ(editorLoadMessage(), "");
  EXPECT_FALSE(exists("edited.txt")) << "nothing typed, nothing written";
  createEditorWindow();
  EXPECT_EQ(headlessEditorWindowText(), readmeExample());
  EXPECT_STREQ(headlessEditorWarnings(), "");
  EXPECT_FALSE(exists("edited.txt"));

  // An existing file is loaded exactly, carriage return included.
  writeFile("edited.txt", "addbox(vec(1,1,1),vec(0,5,0),0,0);\r\n");
  EXPECT_EQ(loadEditedFile(), EditedFileLoad::Loaded);
  EXPECT_STREQ(editorText(), "addbox(vec(1,1,1),vec(0,5,0),0,0);\r\n");
  EXPECT_STREQ(editorLoadMessage(), "");
}

TEST_F(Editor, TooLargeFileIsCutButKeptWhole) {
  std::string large(editorBufferSize + 10, 'x');
  // The buffer keeps editorBufferSize - 1 bytes, so the 'y' at that index is the first byte
  // dropped and the kept text is all 'x'.
  large[editorBufferSize - 1] = 'y';  // the first byte past the cut
  writeFile("edited.txt", large);
  writeFile("edited.txt.bak", "an older backup");
  EXPECT_EQ(loadEditedFile(), EditedFileLoad::TooLarge);
  EXPECT_EQ(std::string(editorText()), std::string(editorBufferSize - 1, 'x'));
  // ".bak" is taken, so the whole file goes to the next free name, ".bak2", and the load message
  // names it; edited.txt then holds only the cut text.
  EXPECT_EQ(readWholeFile("edited.txt.bak2"), large) << "kept aside under a free name";
  EXPECT_EQ(readWholeFile("edited.txt.bak"), "an older backup");
  EXPECT_EQ(readWholeFile("edited.txt"), std::string(editorBufferSize - 1, 'x'));
  EXPECT_NE(std::string(editorLoadMessage()).find("edited.txt.bak2"), std::string::npos);
}

TEST_F(Editor, WhenNothingCanBeKeptAsideTheFileIsNeverOverwritten) {
  // n = 1 writes ".bak" and 2 to 99 write ".bak2" to ".bak99", so no backup name is free.
  for (int n = 1; n <= 99; ++n) writeFile("edited.txt.bak" + (n > 1 ? std::to_string(n) : ""), "older");
  std::string large(editorBufferSize + 1, 'x');
  writeFile("edited.txt", large);
  createEditorWindow();
  // With no place to keep the large file, saving is turned off: typing still changes the buffer,
  // the caption carries the note, and neither edited.txt nor any backup is touched.
  EXPECT_NE(std::string(headlessEditorWarnings()).find("will not save"), std::string::npos);
  headlessEditorType("short");
  EXPECT_STREQ(editorText(), "short");
  setEditorCaption("Tumblefolk level editor");
  EXPECT_STREQ(headlessEditorWindowCaption(), "Tumblefolk level editor  [edited.txt not saved: saving is off]");
  EXPECT_EQ(readWholeFile("edited.txt"), large);
  EXPECT_EQ(readWholeFile("edited.txt.bak99"), "older");
}

TEST_F(Editor, TextTheWindowCannotShowIsKeptAside) {
  writeFile("edited.txt", std::string("box\0\xFF", 5));
  // The zero byte and the 0xFF byte make the file NotText; the editor shows them as '?' and the
  // unchanged bytes are kept in ".bak".
  EXPECT_EQ(loadEditedFile(), EditedFileLoad::NotText);
  EXPECT_STREQ(editorText(), "box??");
  EXPECT_EQ(readWholeFile("edited.txt.bak"), std::string("box\0\xFF", 5));
}

TEST_F(Editor, UnreadableFileIsKeptAsideAndTheEditorStartsEmpty) {
  // A folder named edited.txt opens but cannot be read; it is moved whole to ".bak", so its
  // content is found inside it.
  ASSERT_EQ(mkdir("edited.txt", 0755), 0);  // opens, but cannot be read
  writeFile("edited.txt/inside", "work");
  EXPECT_EQ(loadEditedFile(), EditedFileLoad::Unreadable);
  EXPECT_STREQ(editorText(), "");
  EXPECT_EQ(readWholeFile("edited.txt.bak/inside"), "work");
}

TEST_F(Editor, EveryChangeRebuildsAndIsStoredInEditedTxt) {
  writeFile("edited.txt", "first");
  createEditorWindow();
  EXPECT_STREQ(headlessEditorWindowText(), "first");
  EXPECT_STREQ(headlessEditorWindowCaption(), "Tumblefolk Editor");
  EXPECT_STREQ(headlessEditorWarnings(), "");

  // Each typed text replaces the buffer and edited.txt at once, with no temporary left; an empty
  // text is stored as an empty file.
  headlessEditorType("addbox(vec(1,1,1),vec(0,5,0),0,0);");
  EXPECT_STREQ(editorText(), "addbox(vec(1,1,1),vec(0,5,0),0,0);");
  EXPECT_EQ(readWholeFile("edited.txt"), "addbox(vec(1,1,1),vec(0,5,0),0,0);");
  EXPECT_FALSE(exists("edited.txt.tmp"));

  headlessEditorType("");
  EXPECT_STREQ(editorText(), "");
  EXPECT_EQ(readWholeFile("edited.txt"), "");
}

TEST_F(Editor, TypingRebuildsTheArenaAndShowsTheOutcomeInTheCaption) {
  // In editor mode every change also rebuilds the arena from the text.
  editorMode = 1;
  createEditorWindow();
  headlessEditorType("addbox(vec(1,1,1),vec(0,5,0),0,0);\naddbox(");
  // The second line "addbox(" is seven characters, so the compiler stops at column 8, just past
  // it, and the caption and the window's mark both give that place.
  EXPECT_STREQ(headlessEditorWindowCaption(), "Value or ( expected \xe2\x80\x94 line 2, column 8");
  int line = 0, column = 0;
  headlessEditorWindowMark(line, column);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 8) << "the window marks where the compiler stopped";
  EXPECT_EQ(world.boxCount, 0) << "a broken text leaves an empty world";

  const char* complete = "addbox(vec(1,1,1),vec(0,5,0),0,0);\naddbox(vec(1,1,1),vec(0,8,0),0,0);";
  headlessEditorType(complete);
  EXPECT_STREQ(headlessEditorWindowCaption(), "Tumblefolk level editor");
  headlessEditorWindowMark(line, column);
  EXPECT_EQ(line, 0) << "a good text clears the mark";
  // A good text clears the caption's error and the mark, and builds the ground plus the two boxes.
  EXPECT_EQ(world.boxCount, 3) << "the ground and both boxes";
  EXPECT_EQ(readWholeFile("edited.txt"), complete);
  editorMode = 0;
}

TEST_F(Editor, TextPastTheBufferIsCompiledCutButSavedWhole) {
  editorMode = 1;  // the rebuild reads the text as well
  createEditorWindow();
  std::string typed(editorBufferSize + 100, ' ');
  // The rebuild compiles only the first editorBufferSize - 1 characters, while edited.txt gets
  // every typed byte.
  headlessEditorType(typed.c_str());
  EXPECT_EQ(std::string(editorText()).size(), editorBufferSize - 1);
  EXPECT_EQ(readWholeFile("edited.txt"), typed);
  editorMode = 0;
}

TEST_F(Editor, CaptionShowsTheOutcomeAndAFailedSave) {
  createEditorWindow();
  setEditorCaption("Value or ( expected");
  EXPECT_STREQ(headlessEditorWindowCaption(), "Value or ( expected");

  // "edited.txt" cannot be replaced: the build goes on and the caption says so.
  ASSERT_EQ(mkdir("edited.txt", 0755), 0);
  writeFile("edited.txt/inside", "");
  headlessEditorType("addbox(");
  EXPECT_STREQ(editorText(), "addbox(");
  setEditorCaption("Tumblefolk level editor");
  std::string caption = headlessEditorWindowCaption();
  EXPECT_EQ(caption.rfind("Tumblefolk level editor  [edited.txt not saved: ", 0), 0u) << caption;

  // Once saving works again the note goes.
  std::system("rm -rf edited.txt");
  // With the folder removed, the next change saves again and the note leaves the caption.
  headlessEditorType("addbox()");
  editorText();
  setEditorCaption("Tumblefolk level editor");
  EXPECT_STREQ(headlessEditorWindowCaption(), "Tumblefolk level editor");
  EXPECT_EQ(readWholeFile("edited.txt"), "addbox()");
}

TEST_F(Editor, LoadProblemsAreShownWhenTheWindowOpens) {
  // The 0xFF byte is found at load, but the warning naming ".bak" appears only when the window is
  // created.
  writeFile("edited.txt", "\xFF");
  createEditorWindow();
  EXPECT_NE(std::string(headlessEditorWarnings()).find("kept as \"edited.txt.bak\""), std::string::npos)
      << headlessEditorWarnings();
}

TEST_F(Editor, WithoutAWindowTheLoadedTextStaysAndNothingIsWritten) {
  writeFile("edited.txt", "kept");
  // With no window, the loaded text stays in the buffer and edited.txt is left as it was.
  setHeadlessEditorAvailable(false);
  createEditorWindow();
  EXPECT_STREQ(editorText(), "kept");
  EXPECT_EQ(readWholeFile("edited.txt"), "kept");
}

TEST_F(Editor, ClosingTheWindowEndsTheGame) {
  createEditorWindow();
  onEditorCloseRequested();
  // A close request from the editor window sets quitRequested, ending the game.
  EXPECT_EQ(quitRequested, 1);
}

}  // namespace

namespace {

// The editor window goes beside the 1024 x 768 game window when the desktop
// has room there, else below it; it never covers the game while there is room.
TEST(EditorPlace, BesideOrBelowTheGameWindow) {
  // For a 1024 by 768 game, beside means x = 1040, a width of at most 800 cut to what the desktop
  // has left (1600 - 1040 = 560) and the game's height; below means y = 816 with the rest of the
  // desktop's height (1024 - 816 = 208); with no room the 800 by 300 window sits in the lower
  // right corner (1024 - 800 = 224, 768 - 300 = 468).
  const struct {
    int desktopWidth, desktopHeight;
    WindowPlace place;
  } cases[] = {
      {1920, 1080, {1040, 0, 800, 768}},  // beside, as tall as the game
      {1280, 1024, {0, 816, 800, 208}},   // below
      {1600, 900, {1040, 0, 560, 768}},   // beside, narrower
      {1024, 768, {224, 468, 800, 300}},  // no room: the lower right corner
      {0, 0, {1040, 0, 800, 300}},        // desktop unknown
  };
  for (const auto& c : cases) {
    const WindowPlace p = placeEditorWindow(1024, 768, c.desktopWidth, c.desktopHeight);
    EXPECT_EQ(p.x, c.place.x) << c.desktopWidth;
    EXPECT_EQ(p.y, c.place.y) << c.desktopWidth;
    EXPECT_EQ(p.width, c.place.width) << c.desktopWidth;
    EXPECT_EQ(p.height, c.place.height) << c.desktopWidth;
  }
}

}  // namespace
