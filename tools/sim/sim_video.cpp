#include "tools/sim/sim_video.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "sim/simulation.h"
#include "platform/gl_backend.h"
#include "render/device.h"
#include "render/projection.h"
#include "render/scene.h"
#include "tools/sim/sim_shots.h"

extern char** environ;

namespace {
pid_t encoder = -1;
int encoderInput = -1;
int framesWritten = 0;
int frameWidth = 0;

// Frames on their way to ffmpeg: a ring of buffers that the runner fills
// from the read-backs and a writer thread empties into the pipe, so that
// the next pictures are drawn while ffmpeg takes the last.
struct FrameRing {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::vector<uint8_t>> buffers;
  size_t first = 0, filled = 0;  // the oldest filled buffer, and how many are filled
  bool ending = false;           // no more frames come
  bool failed = false;           // a write failed: ffmpeg stopped taking frames
};
FrameRing ring;
std::thread* writer = nullptr;  // never destroyed unjoined (that would end the program)

bool writeAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

void writeFrames() {
  for (;;) {
    std::vector<uint8_t>* buffer;
    {
      std::unique_lock<std::mutex> lock(ring.mutex);
      ring.changed.wait(lock, [] { return ring.filled > 0 || ring.ending; });
      if (ring.filled == 0) return;
      buffer = &ring.buffers[ring.first];
    }
    const bool written = !ring.failed && writeAll(encoderInput, buffer->data(), buffer->size());
    std::lock_guard<std::mutex> lock(ring.mutex);
    if (!written) ring.failed = true;  // later frames are dropped; the runner reports it
    ring.first = (ring.first + 1) % ring.buffers.size();
    ring.filled -= 1;
    ring.changed.notify_all();
  }
}

// Hands the oldest pending read-back to the writer thread, waiting for a
// free buffer. False when the read-back or an earlier write failed.
bool passOldestFrame(std::string& error) {
  std::vector<uint8_t>* buffer;
  {
    std::unique_lock<std::mutex> lock(ring.mutex);
    ring.changed.wait(lock, [] { return ring.filled < ring.buffers.size(); });
    if (ring.failed) {
      error = "ffmpeg stopped taking frames";
      return false;
    }
    buffer = &ring.buffers[(ring.first + ring.filled) % ring.buffers.size()];
  }
  if (!gpuReadBackFinish(buffer->data(), 4 * frameWidth)) {
    error = "--video cannot read the rendered frame";
    return false;
  }
  std::lock_guard<std::mutex> lock(ring.mutex);
  ring.filled += 1;
  ring.changed.notify_all();
  return true;
}

// Starts ffmpeg reading raw frames from a pipe: an argument vector, no shell.
bool startEncoder(const SimOptions& o, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("--video cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
  // "file:" keeps ffmpeg from reading the name as an option or a protocol.
  std::string output = "file:" + o.videoFile;
  std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                   "-f", "rawvideo", "-pix_fmt", "bgra", "-s", size, "-framerate", "60",
                                   "-i", "pipe:0", "-an", "-c:v", "libx264", "-preset", "veryfast",
                                   "-pix_fmt", "yuv420p", output};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  int status = posix_spawnp(&encoder, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (status != 0) {
    close(fds[1]);
    encoder = -1;
    error = std::string("--video cannot start ffmpeg: ") + std::strerror(status);
    return false;
  }
  encoderInput = fds[1];
  // A failing encoder shows as a failed write, not as a signal that ends the runner.
  signal(SIGPIPE, SIG_IGN);
  return true;
}
}  // namespace

bool openVideo(const SimOptions& o, std::string& error) {
  if (o.videoFile.empty()) return true;
  if (!o.shots.empty()) {
    error = "--video and --shot do not go together";
    return false;
  }
  if (o.width % 2 || o.height % 2) {
    error = "--video needs an even --size (H.264 in yuv420p)";
    return false;
  }
  if (!openOffscreenRenderer(o, "--video", error)) return false;
  sceneDrawingOff = 1;  // only the video's frames are drawn
  return startVideoEncoder(o, error);
}

bool startVideoEncoder(const SimOptions& o, std::string& error) {
  framesWritten = 0;
  frameWidth = o.width;
  ring.buffers.assign(3, std::vector<uint8_t>(size_t(4) * size_t(o.width) * size_t(o.height), 0));
  ring.first = ring.filled = 0;
  ring.ending = ring.failed = false;
  if (!startEncoder(o, error)) return false;
  writer = new std::thread(writeFrames);
  return true;
}

bool addVideoFrame(const SimOptions& o, int tick, int total, std::string& error) {
  if (encoder < 0 || tick % 2 != 0 || tick == 0) return true;
  // Key 6 in the replay may have changed the lights; the video keeps --lights.
  lightCount = o.lights;
  shadowsOn = o.lights == 1 ? 0 : 1;
  renderScene(world.boxes, world.boxCount);
  // This picture's read-back starts now; the one before it, started a
  // picture ago, is done by now and goes to the writer.
  if (!gpuReadBackStart()) {
    error = "--video cannot read the rendered frame";
    return false;
  }
  if (gpuReadBacksPending() == 2 && !passOldestFrame(error)) return false;
  framesWritten += 1;
  if (framesWritten % 60 == 0 || tick + 1 >= total)
    std::fprintf(stderr, "\rvideo: %d of %d frames", framesWritten, total / 2);
  return true;
}

bool closeVideo(std::string& error) {
  if (encoder < 0) return true;
  bool passed = true;
  while (passed && gpuReadBacksPending() > 0) passed = passOldestFrame(error);
  {
    std::lock_guard<std::mutex> lock(ring.mutex);
    ring.ending = true;
    ring.changed.notify_all();
  }
  writer->join();
  delete writer;
  writer = nullptr;
  close(encoderInput);
  encoderInput = -1;
  int status = 0;
  while (waitpid(encoder, &status, 0) < 0 && errno == EINTR) {
  }
  encoder = -1;
  std::fprintf(stderr, "\n");
  if (!passed) return false;
  if (ring.failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "ffmpeg failed to write the video";
    return false;
  }
  return true;
}
