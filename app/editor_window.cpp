#include "app/editor_window.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "app/app_state.h"
#include "app/atomic_file.h"
#include "platform/display_modes.h"
#include "platform/editor.h"
#include "script/arena.h"
#include "sim/simulation.h"

namespace {

const char* const editedFileName = "edited.txt";

// What the editor starts with when there is no "edited.txt": the README's
// example arena, four breakable posts and a drum on a platform.
const char* const exampleArena =
    "post(pos)={\n"
    "    addbox(vec(1,6,1),pos+vec(0,6,0),2,1);\n"
    "    breakability(120);\n"
    "};\n"
    "addbox(vec(30,2,30),vec(0,-2,0),3,1);\n"
    "corner=vec(25,0,25);\n"
    "repeat(4){\n"
    "    post(corner);\n"
    "    corner=rot(corner,vec(0,pi/2,0));\n"
    "};\n"
    "addbox(vec(8,8,8),vec(0,0,0),6,1);\n"
    "k=vec(0,1,0);\n"
    "repeat(12){ k=rot(k,vec(pi/6,0,0)); cutplane(k,-5); };\n"
    "man(vec(0,8,-20),vec(0,0,1),2);\n"
    "man(vec(0,8,20),vec(0,0,-1),3);\n";

char editorBuffer[editorBufferSize];  // the text the compiler reads, zero-terminated
std::string wholeText;                // the text to save: the window's whole text
bool windowOpen = false;              // the window exists and holds the text
bool textChanged = false;             // the window's text changed since editorText read it
bool savePending = false;             // wholeText is not in "edited.txt" yet
bool savingAllowed = true;            // off when a damaged file could not be kept aside
std::string loadMessage;              // what the user must know about the load
std::string saveProblem;              // why the last save failed; empty when it worked
std::string compilerCaption = "Tumblefolk Editor";  // the compiler's part of the caption
std::string caption;                  // what the window shows
EditorMark errorMark{0, 0};           // the marked place of the compiler's error

// Length of the valid UTF-8 sequence (no zero byte) at text[i], 0 if none.
size_t utf8SequenceLength(const unsigned char* text, size_t i, size_t size) {
  unsigned char c = text[i];
  if (c >= 0x01 && c <= 0x7F) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) length = 2;
  else if (c == 0xE0) length = 3, low = 0xA0;
  else if (c >= 0xE1 && c <= 0xEC) length = 3;
  else if (c == 0xED) length = 3, high = 0x9F;  // no surrogates
  else if (c >= 0xEE && c <= 0xEF) length = 3;
  else if (c == 0xF0) length = 4, low = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) length = 4;
  else if (c == 0xF4) length = 4, high = 0x8F;  // nothing past U+10FFFF
  else return 0;
  if (size - i < length) return 0;
  if (text[i + 1] < low || text[i + 1] > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if (text[i + k] < 0x80 || text[i + k] > 0xBF) return 0;
  return length;
}

// Renames "edited.txt" to the first free name "edited.txt.bak", "...bak2", ...
// without replacing anything. Answers the name used, or empty.
std::string keepAside() {
  for (int n = 1; n <= 99; ++n) {
    std::string name = std::string(editedFileName) + ".bak" + (n > 1 ? std::to_string(n) : "");
    if (renameat2(AT_FDCWD, editedFileName, AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return name;
    if (errno == EEXIST) continue;
    if (errno != EINVAL) return "";
    // Filesystems without the no-replace rename: check first, then rename.
    if (::access(name.c_str(), F_OK) == 0) continue;
    return std::rename(editedFileName, name.c_str()) == 0 ? name : "";
  }
  return "";
}

// Keeps a file that was not loaded whole, and says so in loadMessage.
void keepAsideAfter(const std::string& problem) {
  std::string kept = keepAside();
  if (kept.empty()) {
    savingAllowed = false;
    loadMessage = problem + " It could not be kept aside, so the editor will not save this run: "
                            "copy your text elsewhere before you quit.";
  } else {
    loadMessage = problem + " The whole file is kept as \"" + kept + "\".";
  }
}

void save() {
  savePending = false;
  if (!savingAllowed) {
    saveProblem = "saving is off";
  } else if (!writeFileAtomically(editedFileName, wholeText.data(), wholeText.size(), &saveProblem)) {
    std::fprintf(stderr, "grappler: edited.txt not saved: %s\n", saveProblem.c_str());
  } else {
    saveProblem.clear();
  }
}

void showCaption() {
  caption = compilerCaption;
  if (!saveProblem.empty()) caption += "  [edited.txt not saved: " + saveProblem + "]";
  if (windowOpen) platformSetEditorCaption(caption.c_str());
}

}  // namespace

bool makeShowableText(char* text, size_t size) {
  auto* bytes = reinterpret_cast<unsigned char*>(text);
  bool valid = true;
  for (size_t i = 0; i < size;) {
    size_t length = utf8SequenceLength(bytes, i, size);
    if (length > 0) {
      i += length;
    } else {
      bytes[i++] = '?';
      valid = false;
    }
  }
  return valid;
}

EditedFileLoad loadEditedFile() {
  editorBuffer[0] = '\0';
  wholeText.clear();
  textChanged = savePending = false;
  savingAllowed = true;
  loadMessage.clear();
  saveProblem.clear();

  FILE* f = std::fopen(editedFileName, "rb");
  if (!f && errno == ENOENT) {
    // Written to "edited.txt" at the first change, like any text.
    std::strcpy(editorBuffer, exampleArena);
    wholeText = exampleArena;
    return EditedFileLoad::Missing;
  }
  int readError = f ? 0 : errno;
  size_t size = 0;
  bool tooLarge = false;
  if (f) {
    size = std::fread(editorBuffer, 1, editorBufferSize - 1, f);
    if (std::ferror(f)) readError = errno != 0 ? errno : EIO;
    tooLarge = readError == 0 && std::fgetc(f) != EOF;
    if (readError == 0 && std::ferror(f)) readError = errno != 0 ? errno : EIO;
    std::fclose(f);
  }
  if (readError != 0) {
    std::string reason = std::strerror(readError);
    editorBuffer[0] = '\0';
    keepAsideAfter("\"edited.txt\" cannot be read (" + reason + "): the editor starts empty.");
    return EditedFileLoad::Unreadable;
  }
  editorBuffer[size] = '\0';
  bool showable = makeShowableText(editorBuffer, size);
  wholeText.assign(editorBuffer, size);
  if (tooLarge) {
    keepAsideAfter("\"edited.txt\" is longer than 524287 bytes: the editor holds its start only.");
  } else if (!showable) {
    keepAsideAfter("\"edited.txt\" holds zero bytes or bytes that are not UTF-8 text: "
                   "the editor shows them as '?'.");
  } else {
    return EditedFileLoad::Loaded;
  }
  // The text as loaded becomes "edited.txt" at the first build.
  savePending = true;
  return tooLarge ? EditedFileLoad::TooLarge : EditedFileLoad::NotText;
}

const char* editorLoadMessage() { return loadMessage.c_str(); }

WindowPlace placeEditorWindow(int gameWidth, int gameHeight, int desktopWidth, int desktopHeight) {
  const int width = 800, height = 300;  // the editor's own size where there is room
  const int gap = 16;                   // between the windows, for their frames
  const int titleBar = 48;              // room above a window for its title bar
  if (desktopWidth <= 0 || desktopHeight <= 0) return WindowPlace{gameWidth + gap, 0, width, height};
  const int besideX = gameWidth + gap;
  if (desktopWidth - besideX >= 320) {
    const int tall = gameHeight < desktopHeight - titleBar ? gameHeight : desktopHeight - titleBar;
    return WindowPlace{besideX, 0, desktopWidth - besideX < width ? desktopWidth - besideX : width,
                       tall > height ? tall : height};
  }
  const int belowY = gameHeight + titleBar;
  if (desktopHeight - belowY >= 160) {
    return WindowPlace{0, belowY, desktopWidth < width ? desktopWidth : width,
                       desktopHeight - belowY < height ? desktopHeight - belowY : height};
  }
  // No free room: the lower right corner, over as little of the game as can be.
  const int x = desktopWidth > width ? desktopWidth - width : 0;
  const int y = desktopHeight > height ? desktopHeight - height : 0;
  return WindowPlace{x, y, width, height};
}

void createEditorWindow() {
  loadEditedFile();
  compilerCaption = "Tumblefolk Editor";
  errorMark = EditorMark{0, 0};
  int desktopWidth = 0, desktopHeight = 0;
  if (!desktopResolution(&desktopWidth, &desktopHeight)) desktopWidth = desktopHeight = 0;
  const WindowPlace place = placeEditorWindow(world.input.windowWidth, world.input.windowHeight, desktopWidth, desktopHeight);
  windowOpen = platformCreateEditorWindow("Tumblefolk Editor", editorBuffer, place.x, place.y, place.width,
                                          place.height);
  if (!windowOpen) std::fprintf(stderr, "grappler-editor: no editor window; the arena is built from edited.txt\n");
  if (!loadMessage.empty()) platformShowEditorWarning(loadMessage.c_str());
}

const char* editorText() {
  if (textChanged && windowOpen) {
    textChanged = false;
    platformEditorText(wholeText);
    size_t size = wholeText.size() < editorBufferSize - 1 ? wholeText.size() : editorBufferSize - 1;
    std::memcpy(editorBuffer, wholeText.data(), size);
    editorBuffer[size] = '\0';
    savePending = true;
  }
  if (savePending) save();
  return editorBuffer;
}

void setEditorTextForRun(const char* text) {
  size_t size = std::strlen(text);
  if (size > editorBufferSize - 1) size = editorBufferSize - 1;
  std::memcpy(editorBuffer, text, size);
  editorBuffer[size] = '\0';
  textChanged = false;
  savePending = false;
}

void setEditorCaption(const char* text) {
  compilerCaption = text ? text : "";
  showCaption();
}

const char* editorCaption() { return caption.c_str(); }

void markEditorError(int line, int column) {
  errorMark = EditorMark{line, column};
  if (windowOpen) platformMarkEditorError(line, column);
}

EditorMark editorErrorMark() { return errorMark; }

void onEditorTextChanged() {
  textChanged = true;
  // Stored before the build starts, whatever the build does with the text.
  editorText();
  compileAndApply(nullptr);
}

void onEditorCloseRequested() { quitRequested = 1; }

namespace {
void arenaBuilt(const char* caption, int errorLine, int errorColumn) {
  setEditorCaption(caption);
  markEditorError(errorLine, errorColumn);
}

// Editor builds read the window's text and report back to it, in every
// program that has the window.
struct LinkToArenaBuilds {
  LinkToArenaBuilds() { setArenaEditorLink({editorText, arenaBuilt}); }
} linkToArenaBuilds;
}  // namespace
