// The editor window of `grappler-editor` on a real display, driven as a
// person would: it opens beside the game with "edited.txt", every edit is
// stored, and its close box ends the game.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/launcher_gui_driver.h"

namespace {

struct Rectangle {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where a window is on the screen, as xdotool reports it.
Rectangle placeOf(const std::string& window) {
  Rectangle r;
  std::string geometry = gui::output("xdotool getwindowgeometry " + window);
  std::sscanf(geometry.c_str(), "Window %*s Position: %d,%d (screen: %*d) Geometry: %dx%d", &r.x, &r.y, &r.width,
              &r.height);
  return r;
}

class EditorWindow : public gui::WindowTest {
 protected:
  EditorWindow() : WindowTest("grappler-editor") {}
  // Waits up to two seconds for "edited.txt" to hold `text`.
  std::string editedTextOnceItIs(const std::string& text) {
    std::string stored;
    for (int i = 0; i < 20 && (stored = readWholeFile(folder + "/edited.txt")) != text; ++i) gui::pause(100);
    return stored;
  }
};

TEST_F(EditorWindow, EditsRebuildAreStoredAndTheCloseBoxEndsTheGame) {
  std::ofstream(folder + "/edited.txt") << "addbox(vec(1,1,1),vec(0,5,0),0,0);\n";
  gui::Game game("grappler-editor", folder);
  std::string editor = game.window("^Tumblefolk (Editor|level editor)$");
  ASSERT_FALSE(editor.empty()) << "no editor window";
  // Placed where it does not cover the game's window.
  std::string gameWindow = game.window("^Tumblefolk$");
  ASSERT_FALSE(gameWindow.empty()) << "no game window";
  const Rectangle editorPlace = placeOf(editor), gamePlace = placeOf(gameWindow);
  EXPECT_EQ(gamePlace.width, 1024);
  EXPECT_FALSE(editorPlace.x < gamePlace.x + gamePlace.width && gamePlace.x < editorPlace.x + editorPlace.width &&
               editorPlace.y < gamePlace.y + gamePlace.height && gamePlace.y < editorPlace.y + editorPlace.height)
      << "editor " << editorPlace.x << "," << editorPlace.y << " " << editorPlace.width << "x" << editorPlace.height;
  EXPECT_GE(editorPlace.width, 320);

  EXPECT_EQ(gui::titleOnceItIs(editor, "Tumblefolk level editor"), "Tumblefolk level editor");

  // A half-typed command shows the compiler's message; completing it restores the arena.
  gui::key(editor, "ctrl+End");
  gui::type(editor, "addbox(");
  EXPECT_EQ(gui::titleOnceItIs(editor, "Value or ( expected \xe2\x80\x94 line 2, column 8"),
            "Value or ( expected \xe2\x80\x94 line 2, column 8");
  gui::type(editor, "vec(2,1,1),vec(3,5,0),0,0);");
  EXPECT_EQ(gui::titleOnceItIs(editor, "Tumblefolk level editor"), "Tumblefolk level editor");
  EXPECT_EQ(editedTextOnceItIs("addbox(vec(1,1,1),vec(0,5,0),0,0);\naddbox(vec(2,1,1),vec(3,5,0),0,0);"),
            "addbox(vec(1,1,1),vec(0,5,0),0,0);\naddbox(vec(2,1,1),vec(3,5,0),0,0);");
  gui::key(editor, "BackSpace BackSpace");
  EXPECT_EQ(editedTextOnceItIs("addbox(vec(1,1,1),vec(0,5,0),0,0);\naddbox(vec(2,1,1),vec(3,5,0),0,0"),
            "addbox(vec(1,1,1),vec(0,5,0),0,0);\naddbox(vec(2,1,1),vec(3,5,0),0,0");
  EXPECT_EQ(gui::titleOnceItIs(editor, "Expected ) \xe2\x80\x94 line 2, column 33"),
            "Expected ) \xe2\x80\x94 line 2, column 33");

  ASSERT_TRUE(gui::pressCloseBox(editor));
  EXPECT_EQ(game.exitStatus(), 0);
}

}  // namespace
