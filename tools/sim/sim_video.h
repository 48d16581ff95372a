#pragma once
// --video: a replay drawn through the game's renderer at 60 frames a second
// (every second tick) and encoded to H.264 by the ffmpeg program.
#include <string>

#include "tools/sim/sim_options.h"

// Opens a hidden GL context of --size with --lights and starts ffmpeg writing
// to the video file. Call before gameInit. False, with a reason, when there is
// no display, no renderer or no ffmpeg.
bool openVideo(const SimOptions& options, std::string& error);
// Starts ffmpeg writing --size frames to the video file, the renderer being
// open already (openVideo's second half).
bool startVideoEncoder(const SimOptions& options, std::string& error);
// After tick `tick` of `total`: every second tick becomes a frame.
bool addVideoFrame(const SimOptions& options, int tick, int total, std::string& error);
// Ends the stream and waits for ffmpeg. False when it failed.
bool closeVideo(std::string& error);
