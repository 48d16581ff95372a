#pragma once
// Drives the real game executables on an X display as a person would: starts
// them, finds their windows, clicks, types and closes with xdotool. Tests
// that use it skip when there is no display, no xdotool or no windowed build.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace gui {

// The windowed build's executables sit beside the headless runner.
inline std::string executable(const char* name) {
  std::string sim = GRAPPLER_SIM_PATH;
  return sim.substr(0, sim.rfind('/') + 1) + name;
}

// Why a GUI test cannot run here; empty when it can.
inline std::string unavailableBecause(const char* program) {
  if (!std::getenv("DISPLAY")) return "no X display";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) return "no xdotool";
  if (::access(executable(program).c_str(), X_OK) != 0) return "no windowed build";
  return "";
}

// One GUI test at a time on the display: they share the pointer and the
// top-left corner, where windows open without a window manager.
class DisplayLock {
 public:
  DisplayLock() : fd_(::open("/tmp/grappler-gui-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~DisplayLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

// A window test's fixture: skipped where `program` cannot open a window here,
// a scratch folder of its own (removed afterwards), and the display to itself.
class WindowTest : public ::testing::Test {
 protected:
  explicit WindowTest(const char* program) : program_(program) {}
  void SetUp() override {
    std::string why = unavailableBecause(program_);
    if (!why.empty()) GTEST_SKIP() << why;
    char pattern[] = "/tmp/grappler-gui-XXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override {
    if (!folder.empty()) std::system(("rm -rf " + folder).c_str());
  }
  std::string folder;
  DisplayLock lock;

 private:
  const char* program_;
};

inline std::string output(const std::string& command) {
  std::string text;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) text += buffer;
    ::pclose(p);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

inline void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// A running game executable in its own folder and configuration home.
class Game {
 public:
  // With `args`, the program's arguments; with `errors`, the file its stderr goes to.
  Game(const char* program, const std::string& folder, const std::vector<std::string>& args = {},
       const std::string& errors = "") {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(folder.c_str()) != 0) _exit(127);
      ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
      ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);  // where replays go
      ::setenv("GSETTINGS_BACKEND", "memory", 1);
      ::setenv("ALSOFT_DRIVERS", "null", 1);
      int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      if (!errors.empty()) ::dup2(::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      std::vector<char*> argv{const_cast<char*>(program)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(executable(program).c_str(), argv.data());
      _exit(127);
    }
  }
  ~Game() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The visible window of this process whose title matches `pattern`, or
  // empty after `seconds`.
  std::string window(const std::string& pattern, int seconds = 10) {
    for (int i = 0; i < seconds * 10 && running(); ++i) {
      std::string id = output("xdotool search --all --onlyvisible --pid " + std::to_string(pid_) + " --name '" +
                              pattern + "' 2>/dev/null | head -n 1");
      if (!id.empty()) return id;
      pause(100);
    }
    return "";
  }
  bool running() {
    if (exited_) return false;
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return false;
    }
    return true;
  }
  // The exit status once the process ends within `seconds`; -1 if it does not.
  int exitStatus(int seconds = 10) {
    for (int i = 0; i < seconds * 10 && running(); ++i) pause(100);
    return exited_ ? status_ : -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
};

inline void click(const std::string& window, int x, int y) {
  // No --sync: it waits for the pointer to move, forever when it is there already.
  std::system(("xdotool windowraise " + window + " mousemove --window " + window + " " + std::to_string(x) + " " +
               std::to_string(y) + " sleep 0.1 click 1")
                  .c_str());
  pause(200);
}

// Keys go to the focused window; GTK ignores keys sent to a window directly.
inline void type(const std::string& window, const std::string& text) {
  std::system(("xdotool windowraise " + window + " windowfocus --sync " + window + " type --delay 30 '" + text + "'")
                  .c_str());
  pause(300);
}

inline void key(const std::string& window, const std::string& keys) {
  std::system(("xdotool windowraise " + window + " windowfocus --sync " + window + " key " + keys).c_str());
  pause(300);
}

// What the window's `width` × `height` client area shows: a hash of its
// pixels, and whether it holds more than one colour. `captured` is false
// where this cannot be told here.
struct WindowPicture {
  bool captured = false;
  bool varied = false;
  uint64_t hash = 0;
};

inline WindowPicture picture(const std::string& window, int width, int height) {
  WindowPicture result;
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return result;
  using OpenDisplay = void* (*)(const char*);
  using GetImage = void* (*)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int);
  using GetPixel = unsigned long (*)(void*, int, int);
  using DestroyImage = int (*)(void*);
  using CloseDisplay = int (*)(void*);
  auto openDisplay = reinterpret_cast<OpenDisplay>(::dlsym(x11, "XOpenDisplay"));
  auto getImage = reinterpret_cast<GetImage>(::dlsym(x11, "XGetImage"));
  auto getPixel = reinterpret_cast<GetPixel>(::dlsym(x11, "XGetPixel"));
  auto destroyImage = reinterpret_cast<DestroyImage>(::dlsym(x11, "XDestroyImage"));
  auto closeDisplay = reinterpret_cast<CloseDisplay>(::dlsym(x11, "XCloseDisplay"));
  if (!openDisplay || !getImage || !getPixel || !destroyImage || !closeDisplay) return result;
  void* display = openDisplay(nullptr);
  if (!display) return result;
  const int zPixmap = 2;
  void* image = getImage(display, std::stoul(window), 0, 0, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), ~0ul, zPixmap);
  if (image) {
    result.captured = true;
    result.hash = 1469598103934665603ull;
    const unsigned long first = getPixel(image, 0, 0);
    for (int y = 0; y < height; y += 2) {
      for (int x = 0; x < width; x += 2) {
        const unsigned long pixel = getPixel(image, x, y);
        result.varied = result.varied || pixel != first;
        result.hash = (result.hash ^ pixel) * 1099511628211ull;
      }
    }
    destroyImage(image);
  }
  closeDisplay(display);
  return result;
}

// True once the window shows more than one colour in its `width` × `height`
// client area: its toolkit has begun to lay out and draw its controls. (A
// window is mapped, and found, before it is drawn.)
inline bool drawn(const std::string& window, int width, int height) {
  const WindowPicture now = picture(window, width, height);
  return !now.captured || now.varied;  // cannot tell: carry on as before
}

// Waits up to `seconds` for the window to be drawn and to stay as it is for
// 300 ms: then its toolkit has laid out and drawn every control, lists
// included, so clicks land where they should. False if that does not happen.
inline bool waitUntilDrawn(const std::string& window, int width, int height, int seconds = 10) {
  WindowPicture before;
  for (int waited = 0; waited <= seconds * 1000; waited += 300) {
    const WindowPicture now = picture(window, width, height);
    if (!now.captured) return true;  // cannot tell: carry on as before
    if (now.varied && before.captured && now.hash == before.hash) return true;
    before = now;
    pause(300);
  }
  return false;
}

inline std::string title(const std::string& window) { return output("xdotool getwindowname " + window); }

// The window's title once it is `expected`, or as it is after `seconds`.
inline std::string titleOnceItIs(const std::string& window, const std::string& expected, int seconds = 10) {
  std::string now;
  for (int i = 0; i < seconds * 10 && (now = title(window)) != expected; ++i) pause(100);
  return now;
}

// The close box: what a window manager sends when it is pressed (the
// WM_DELETE_WINDOW protocol), sent here straight through Xlib.
inline bool pressCloseBox(const std::string& window) {
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return false;
  using OpenDisplay = void* (*)(const char*);
  using InternAtom = unsigned long (*)(void*, const char*, int);
  using SendEvent = int (*)(void*, unsigned long, int, long, void*);
  using Flush = int (*)(void*);
  using CloseDisplay = int (*)(void*);
  auto openDisplay = reinterpret_cast<OpenDisplay>(::dlsym(x11, "XOpenDisplay"));
  auto internAtom = reinterpret_cast<InternAtom>(::dlsym(x11, "XInternAtom"));
  auto sendEvent = reinterpret_cast<SendEvent>(::dlsym(x11, "XSendEvent"));
  auto flush = reinterpret_cast<Flush>(::dlsym(x11, "XFlush"));
  auto closeDisplay = reinterpret_cast<CloseDisplay>(::dlsym(x11, "XCloseDisplay"));
  void* display = openDisplay ? openDisplay(nullptr) : nullptr;
  if (!display) return false;
  // The client-message event as Xlib lays it out, padded to an event's size.
  union {
    struct {
      int type;
      unsigned long serial;
      int sendEvent;
      void* display;
      unsigned long window;
      unsigned long messageType;
      int format;
      long data[5];
    } message;
    long pad[24];
  } event{};
  const int clientMessage = 33;
  event.message.type = clientMessage;
  event.message.display = display;
  event.message.window = std::stoul(window);
  event.message.messageType = internAtom(display, "WM_PROTOCOLS", 0);
  event.message.format = 32;
  event.message.data[0] = static_cast<long>(internAtom(display, "WM_DELETE_WINDOW", 0));
  bool sent = sendEvent(display, event.message.window, 0, 0, &event) != 0;
  flush(display);
  closeDisplay(display);
  return sent;
}

}  // namespace gui
