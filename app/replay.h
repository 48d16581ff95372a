#pragma once
// Replays: a match kept as what its start depends on, the inputs of every
// tick and a world hash every 120 ticks. The simulation is a pure function of
// its start and its inputs, so playing the inputs again gives the same match.
//
// File (".tbr"), little-endian throughout, every field checked on reading:
//   "TBREPLAY", u16 version (1), u16 flags (0), u32 tick rate (120),
//   u32 hash interval; the match set-up (arena index, wrestlers, humans,
//   computer stance, arena text, the variation generator, fragment
//   hardening; from version 2, a match played online: each slot's driver as
//   i8 kind and u8 source, and the joining machines' held keys); the state at the end of the tick the match began in (game
//   flow, camera, click aiming, keyboard, mouse, pause, window size, pads)
//   and its world hash;
//   u32 tick count, then per tick a u16 event count and the events (u8 kind,
//   u8 source, u16 payload length, payload); u32 hash count and (u32 tick,
//   u64 hash) pairs; u64 final hash; u32 CRC-32 of everything before it.
#include <cstdint>
#include <string>
#include <vector>

#include "math/mat3.h"
#include "math/vec3.h"
#include "physics/random_generator.h"
#include "sim/pad_input.h"
#include "sim/peer_input.h"
#include "sim/tick_input.h"

// The newest format this game reads and writes; a match that was not played
// online is still written as version 1, which older games read.
constexpr uint16_t replayVersion = 2;
constexpr int replayHashInterval = 120;
constexpr uint32_t maxReplayTicks = 120u * 3600u * 6u;  // six hours
constexpr int maxKeptReplays = 50;

// The camera's own record, kept as plain numbers.
struct ReplayCamera {
  Vec3 camPos, camVel, prevTarget;
  float camPitch, camYaw, camRoll, camPitchRate, camYawRate, camRollRate;
  float viewYaw, viewYawOffset, orbitAngle, zoom, zoomRate;
  Vec3 groupCentre;
};

struct ReplayStart {
  // What newMatch builds from.
  int32_t arenaIndex = 0;
  int32_t menCount = 3;
  int32_t humanCount = 0;
  int32_t aiStand = 0;
  std::string arenaText;  // the text of arenas other than the dojo
  RandomGenerator variationRandom{0, 0};
  uint8_t fragmentsHarden = 0;
  // Online: who drives each slot, and the joining machines' keys held at the start.
  SlotDriver slots[maxWrestlers] = {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};
  uint8_t peerKeyDown[maxInputSources][256] = {};
  bool playedOnline() const;
  // The state at the end of the tick in which the match was built.
  int32_t gameState = 0, tickCount = 0, matchStartTick = 0;
  int32_t placeOf[4] = {-1, -1, -1, -1};
  int32_t menRemaining = 0, overTicks = 0, menuPage = 0, selectedMenuItem = 0, menuFade = 255;
  uint8_t menuEnteredOnce = 0;
  int32_t throwCooldown = 0;
  ReplayCamera camera{};
  Vec3 cameraPosition{};
  Mat3 cameraOrientation{};
  float pickOriginX = 0, pickOriginY = 0, pickScaleX = 0, pickScaleY = 0;
  uint8_t keyDown[256] = {};
  uint8_t keyPressed[256] = {};
  uint8_t escapePressed = 0;
  int32_t clickX = -1, clickY = 0;
  uint8_t paused = 0;
  // The window clicks aim through, and the pads (whose state is input too).
  int32_t windowWidth = 1024, windowHeight = 768;
  PadState pads[maxPads]{};
  int32_t padCrossX = 0, padCrossY = 0;
  uint64_t startHash = 0;
};

struct ReplayHash {
  uint32_t tick;  // after this many ticks of the replay
  uint64_t hash;
};

struct Replay {
  ReplayStart start;
  uint32_t tickCount = 0;
  std::vector<InputEvent> events;       // every tick's events, tick after tick
  std::vector<uint32_t> firstEvent;     // tick t's events are [firstEvent[t], firstEvent[t + 1])
  std::vector<ReplayHash> hashes;       // every replayHashInterval ticks
  uint64_t finalHash = 0;               // after the last tick
};

// The file's bytes; and back, with every field checked. On failure `error`
// says what is wrong ("not a replay file", "damaged: ...", ...).
std::vector<uint8_t> encodeReplay(const Replay& replay);
bool decodeReplay(const uint8_t* data, size_t size, Replay& replay, std::string& error);
// The CRC-32 a file ends with, over the bytes before it.
uint32_t replayChecksum(const uint8_t* data, size_t size);
bool readReplayFile(const std::string& path, Replay& replay, std::string& error);
bool writeReplayFile(const std::string& path, const Replay& replay);

// Where the game keeps its replays: $XDG_DATA_HOME/Fernwick/Tumblefolk/replays
// (default ~/.local/share/...). Empty when neither variable is set.
std::string replayDirectory();
// Writes `replay` there, named by the local date and time, and removes all
// but the newest maxKeptReplays. Returns the path written, or "" on failure.
std::string saveReplayToLibrary(const Replay& replay);
// The same into `directory` (made if missing).
std::string saveReplayToDirectory(const std::string& directory, const Replay& replay);

// ---- Hooks of the game flow ----
// At the start of newMatch, at the end of it, and whenever a world is built
// for anything else (the menu, an arena text).
void noteNewMatch();
void noteMatchBuilt();
void noteWorldRebuilt();

// ---- Recording ----
// Records every match that starts from now on. With `path` empty each match
// goes to the replay library when it ends; otherwise the first one is written
// to `path`. A match ends when another starts (a rematch too), when its world
// is left, or when the recording stops.
void startRecordingMatches(const std::string& path);
// Records every match from now on into `directory`, kept as in the library.
void startRecordingMatchesIn(const std::string& directory);
void stopRecordingMatches();  // finishes the match being recorded
// Around every tick: the inputs about to be applied, then after the tick.
// recordAfterTick also notices a match built outside a tick (call it then).
void recordBeforeTick(const TickInput& input);
void recordAfterTick();
// Path of the last replay written ("" if none, or if writing it failed).
const std::string& lastWrittenReplay();
// Matches this recording has finished and tried to write.
int finishedRecordings();

// ---- Playing ----
// Rebuilds the match start of `replay` (which must outlive the playback) and
// checks its hash. False when the start differs (the playback can still go on).
bool beginReplay(const Replay& replay);
bool replayFinished();
int replayTicksPlayed();
// Applies the next tick's inputs, runs the tick and checks the stored hash.
void playReplayTick(bool draw);
// Goes to the world after `tick` ticks of the replay (at most its length):
// back from the snapshots kept while it played (one every few seconds), then
// forward through its inputs without a sound or a picture, checking hashes.
void seekReplay(uint32_t tick);
// True while every hash checked so far matched; else the first tick that differed.
bool replayVerified();
int replayFirstDifferingTick();  // -1 while verified
