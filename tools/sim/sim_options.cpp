#include "tools/sim/sim_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "game/pad_input.h"

namespace {

// A whole decimal (or 0x hex) integer within [low, high].
bool parseInt(const char* text, long low, long high, long& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 0);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

// "TICK:rest": splits off the tick number.
bool splitTick(const char* text, long& tick, std::string& rest) {
  const char* colon = std::strchr(text, ':');
  if (!colon) return false;
  std::string head(text, colon);
  if (!parseInt(head.c_str(), 0, 1000000000L, tick)) return false;
  rest = colon + 1;
  return true;
}

bool parseKey(const char* text, SimKey& key) {
  long tick = 0;
  std::string rest;
  if (!splitTick(text, tick, rest)) return false;
  size_t colon = rest.find(':');
  if (colon == std::string::npos) return false;
  long code = 0;
  if (!parseInt(rest.substr(0, colon).c_str(), 1, 255, code)) return false;
  std::string action = rest.substr(colon + 1);
  if (action != "down" && action != "up") return false;
  key = {static_cast<int>(tick), static_cast<int>(code), action == "down"};
  return true;
}

bool parseClick(const char* text, SimClick& click) {
  long tick = 0, x = 0, y = 0;
  std::string rest;
  if (!splitTick(text, tick, rest)) return false;
  size_t comma = rest.find(',');
  if (comma == std::string::npos) return false;
  if (!parseInt(rest.substr(0, comma).c_str(), 0, 65535, x)) return false;
  if (!parseInt(rest.substr(comma + 1).c_str(), 0, 65535, y)) return false;
  click = {static_cast<int>(tick), static_cast<int>(x), static_cast<int>(y)};
  return true;
}

// "TICK:PAD:BUTTON:down|up" or "TICK:PAD:attach|detach" (axis: "TICK:PAD:AXIS:VALUE").
bool parsePad(const char* text, bool axis, SimPad& pad) {
  long tick = 0, number = 0;
  std::string rest;
  if (!splitTick(text, tick, rest)) return false;
  size_t colon = rest.find(':');
  if (colon == std::string::npos || !parseInt(rest.substr(0, colon).c_str(), 0, maxPads - 1, number))
    return false;
  pad = {SimPad::Button, static_cast<int>(tick), static_cast<int>(number), 0, 0};
  std::string what = rest.substr(colon + 1);
  if (!axis && (what == "attach" || what == "detach")) {
    pad.kind = what == "attach" ? SimPad::Attach : SimPad::Detach;
    return true;
  }
  colon = what.find(':');
  if (colon == std::string::npos) return false;
  std::string name = what.substr(0, colon), action = what.substr(colon + 1);
  if (axis) {
    long value = 0;
    pad.kind = SimPad::Axis;
    pad.index = padAxisFromName(name.c_str());
    if (!parseInt(action.c_str(), -32768, 32767, value)) return false;
    pad.value = static_cast<int>(value);
  } else {
    pad.index = padButtonFromName(name.c_str());
    if (action != "down" && action != "up") return false;
    pad.value = action == "down";
  }
  return pad.index >= 0;
}

bool parseShot(const char* text, SimShot& shot) {
  long tick = 0;
  std::string rest;
  if (!splitTick(text, tick, rest) || rest.empty()) return false;
  shot = {static_cast<int>(tick), rest};
  return true;
}

bool parseSize(const char* text, int& width, int& height) {
  const char* x = std::strchr(text, 'x');
  if (!x) return false;
  long w = 0, h = 0;
  if (!parseInt(std::string(text, x).c_str(), 16, 8192, w) || !parseInt(x + 1, 16, 8192, h))
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace

bool parseSimOptions(int argc, char** argv, SimOptions& o, std::string& error) {
  int sceneChoices = 0;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long n = 0;
    bool ok = true;
    bool takesValue = true;
    if (name == "--arena") {
      ok = parseInt(value, 0, 5, n);
      o.arena = static_cast<int>(n);
      ++sceneChoices;
    } else if (name == "--mod") {
      ok = value != nullptr;
      if (ok) o.modFile = value;
      ++sceneChoices;
    } else if (name == "--editor") {
      ok = value != nullptr;
      if (ok) o.editorFile = value;
      ++sceneChoices;
    } else if (name == "--menu") {
      o.menu = true;
      takesValue = false;
      ++sceneChoices;
    } else if (name == "--men") {
      ok = parseInt(value, 1, 4, n);
      o.men = static_cast<int>(n);
    } else if (name == "--humans") {
      ok = parseInt(value, 0, 2, n);
      o.humans = static_cast<int>(n);
    } else if (name == "--ai-stand") {
      o.aiStand = true;
      takesValue = false;
    } else if (name == "--clock") {
      ok = parseInt(value, 0, 0x7FFFFFFFL, n);
      o.clock = static_cast<uint64_t>(n);
    } else if (name == "--ticks") {
      ok = parseInt(value, 0, 100000000L, n);
      o.ticks = static_cast<int>(n);
    } else if (name == "--until-over") {
      o.untilOver = true;
      takesValue = false;
    } else if (name == "--trace") {
      ok = parseInt(value, 1, 100000000L, n);
      o.traceEvery = static_cast<int>(n);
    } else if (name == "--world") {
      o.worldEvents = true;
      takesValue = false;
    } else if (name == "--key") {
      SimKey key{};
      ok = value && parseKey(value, key);
      if (ok) o.keys.push_back(key);
    } else if (name == "--click") {
      SimClick click{};
      ok = value && parseClick(value, click);
      if (ok) o.clicks.push_back(click);
    } else if (name == "--pad" || name == "--pad-axis") {
      SimPad pad{};
      ok = value && parsePad(value, name == "--pad-axis", pad);
      if (ok) o.pads.push_back(pad);
    } else if (name == "--shot") {
      SimShot shot{};
      ok = value && parseShot(value, shot);
      if (ok) o.shots.push_back(shot);
    } else if (name == "--size") {
      ok = value && parseSize(value, o.width, o.height);
    } else if (name == "--lights") {
      ok = parseInt(value, 1, 12, n) && (n == 1 || n == 2 || n == 4 || n == 12);
      o.lights = static_cast<int>(n);
    } else if (name == "--bench") {
      o.bench = true;
      takesValue = false;
    } else if (name == "--sounds") {
      o.sounds = true;
      takesValue = false;
    } else if (name == "--record") {
      ok = value != nullptr;
      if (ok) o.recordFile = value;
    } else if (name == "--replay") {
      ok = value != nullptr;
      if (ok) o.replayFile = value;
      ++sceneChoices;
    } else if (name == "--video") {
      ok = value != nullptr;
      if (ok) o.videoFile = value;
    } else {
      error = "unknown option '" + name + "'";
      return false;
    }
    if (!ok) {
      error = value ? "bad value '" + std::string(value) + "' for " + name : "missing value for " + name;
      return false;
    }
    if (takesValue) ++i;
  }
  if (sceneChoices > 1) {
    error = "choose at most one of --arena, --mod, --editor, --menu and --replay";
    return false;
  }
  if (!o.videoFile.empty() && o.replayFile.empty()) {
    error = "--video needs --replay";
    return false;
  }
  if (!o.replayFile.empty() && (!o.recordFile.empty() || !o.keys.empty() || !o.clicks.empty())) {
    error = "a replay brings its own inputs: --record, --key and --click do not go with --replay";
    return false;
  }
  if (!o.recordFile.empty() && !o.editorFile.empty()) {
    error = "--record records matches; the editor configuration has none";
    return false;
  }
  if (o.humans > o.men) {
    error = "--humans cannot exceed --men";
    return false;
  }
  return true;
}
