// The music thread's job (player ticks, mixing, conversion to 16 bits)
// against libxmp rendering the same module into the same kind of buffer:
// 16-bit stereo at 44.1 kHz, linear interpolation on both sides, FastTracker
// 2 mode for libxmp. Both render into memory; the processor time of the
// rendering thread is measured. The two alternate, round after round, so
// that load from other processes falls on both alike; the medians are
// compared.
//
//   grappler_xmp_compare [--seconds S] [--rounds R] [MODULE.xm | FOLDER]...
//
// Our own module is measured first, then each module named; a folder stands
// for every .xm file in it (as scripts/fetch_xm_modules.sh fills one). Prints
// one line per module and the median ratio of the named modules, e.g.
//
//   build/grappler_xmp_compare build/xm-modules
#include <dirent.h>
#include <xmp.h>

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "audio/mixer.h"
#include "audio/module_reader.h"
#include "audio/xm_player.h"
#include "audio/xm_song.h"
#include "data/music_module.h"

int editorMode = 0;

namespace {

constexpr int Rate = 44100;

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

// Our side: block after block as the music thread mixes them, the 16-bit
// frames appended to `out`. Returns processor seconds, or -1 when the
// module does not load.
double renderOurs(const std::vector<uint8_t>& bytes, double seconds, std::vector<int16_t>& out) {
  installModuleReader(memoryModuleReader(bytes.data(), bytes.size()));
  resetMixer(Rate);
  double begin = threadSeconds();
  Song* song = loadSong("module.xm");
  if (song == nullptr) return -1;
  startOrder = 0;
  resetSongPlayback(*song);
  currentSong = song;
  // The ring stays while the game's output is open: allocated once here too.
  static std::vector<int16_t> ring(static_cast<size_t>(mixer.ringFrames) * 2);
  static std::vector<float> floats(static_cast<size_t>(mixer.ringFrames) * 2 + 4);
  pcmRing = ring.data();
  mixBuffer = floats.data();
  fillPosition = 0;
  size_t frames = static_cast<size_t>(seconds * Rate);
  out.clear();
  out.reserve(frames * 2 + static_cast<size_t>(mixer.blockFrames) * 2);
  while (out.size() < frames * 2) {
    int block = fillPosition;
    fillBlock();
    const int16_t* p = pcmRing + static_cast<size_t>(block) * mixer.blockFrames * 2;
    out.insert(out.end(), p, p + static_cast<size_t>(mixer.blockFrames) * 2);
  }
  currentSong = nullptr;
  pcmRing = nullptr;
  mixBuffer = nullptr;
  freeSong(song);
  return threadSeconds() - begin;
}

// libxmp's side: frame after frame of its player, appended to `out`.
double renderLibxmp(const std::vector<uint8_t>& bytes, double seconds, std::vector<int16_t>& out) {
  xmp_context context = xmp_create_context();
  double begin = threadSeconds();
  if (xmp_load_module_from_memory(context, const_cast<uint8_t*>(bytes.data()), static_cast<long>(bytes.size())) !=
      0) {
    xmp_free_context(context);
    return -1;
  }
  xmp_start_player(context, Rate, 0);
  xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
  xmp_set_player(context, XMP_PLAYER_MODE, XMP_MODE_FT2);
  size_t frames = static_cast<size_t>(seconds * Rate);
  out.clear();
  out.reserve(frames * 2 + 8192);
  xmp_frame_info info;
  while (out.size() < frames * 2) {
    if (xmp_play_frame(context) != 0) break;
    xmp_get_frame_info(context, &info);
    const int16_t* p = static_cast<const int16_t*>(info.buffer);
    out.insert(out.end(), p, p + info.buffer_size / 2);
  }
  xmp_end_player(context);
  xmp_release_module(context);
  double elapsed = threadSeconds() - begin;
  xmp_free_context(context);
  return elapsed;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Module {
  std::string name;
  std::vector<uint8_t> bytes;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60.0;
  int rounds = 5;
  std::vector<Module> modules{Module{"our module", {musicModule, musicModule + musicModuleSize}}};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--seconds" || arg == "--rounds") && i + 1 < argc) {
      double v = std::strtod(argv[++i], nullptr);
      if (!(v > 0) || v > 86400) {
        std::fprintf(stderr, "grappler_xmp_compare: bad %s\n", arg.c_str());
        return 2;
      }
      if (arg == "--seconds") seconds = v;
      else rounds = static_cast<int>(v);
      continue;
    }
    if (DIR* dir = opendir(arg.c_str())) {
      std::vector<std::string> names;
      while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n.size() > 3 && n.compare(n.size() - 3, 3, ".xm") == 0) names.push_back(n);
      }
      closedir(dir);
      std::sort(names.begin(), names.end());
      for (const std::string& n : names) {
        Module m{n, {}};
        if (readFile(arg + "/" + n, m.bytes)) modules.push_back(std::move(m));
      }
      continue;
    }
    Module m{arg, {}};
    if (!readFile(arg, m.bytes)) {
      std::fprintf(stderr, "grappler_xmp_compare: cannot read %s\n", arg.c_str());
      return 2;
    }
    modules.push_back(std::move(m));
  }

  std::printf("%.0f s of each module, %d rounds alternating ours and libxmp %s; processor time, medians\n", seconds,
              rounds, xmp_version);
  std::printf("%-60s %10s %10s %7s\n", "module", "ours ms", "libxmp ms", "ratio");
  std::vector<double> ratios;
  std::vector<int16_t> buffer;
  for (const Module& m : modules) {
    std::vector<double> ours, theirs;
    bool failed = false;
    for (int r = 0; r < rounds && !failed; ++r) {
      double a = renderOurs(m.bytes, seconds, buffer);
      double b = renderLibxmp(m.bytes, seconds, buffer);
      if (a < 0 || b < 0) failed = true;
      ours.push_back(a);
      theirs.push_back(b);
    }
    if (failed) {
      std::printf("%-60s (does not load on one side)\n", m.name.c_str());
      continue;
    }
    double o = median(ours), t = median(theirs);
    ratios.push_back(o / t);
    std::printf("%-60s %10.1f %10.1f %7.3f\n", m.name.c_str(), o * 1e3, t * 1e3, o / t);
    std::fflush(stdout);
  }
  // The named modules' median, our own module left out.
  if (ratios.size() > 1) {
    std::vector<double> named(ratios.begin() + 1, ratios.end());
    std::printf("median ratio over the %zu named modules: %.3f (lowest %.3f, highest %.3f)\n", named.size(),
                median(named), *std::min_element(named.begin(), named.end()),
                *std::max_element(named.begin(), named.end()));
  }
  return 0;
}
