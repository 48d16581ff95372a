/*
 * Wraps the game's replay recording for the headless runner. startRunRecording opens recording
 * into a file or a directory and captures the match just built. reportKeptReplays is called after
 * confirmed ticks and prints a replay event whenever the finished-recording count has grown.
 * stopRunRecording ends recording and reports an error if nothing was written.
 */
#include "tools/sim/sim_record.h"

#include "app/replay.h"
#include "tools/sim/sim_report.h"

namespace {
// How many finished recordings have been announced; startRunRecording resets it to 0.
int reported = 0;
}

void startRunRecording(const SimOptions& o) {
  if (!o.recordFile.empty()) startRecordingMatches(o.recordFile);
  else if (!o.recordDir.empty()) startRecordingMatchesIn(o.recordDir);
  else return;
  reported = 0;
  recordAfterTick();  // takes the match just built
}

bool reportKeptReplays(const SimOptions& o, int tick, std::string& error) {
  // Only --record-dir announces replays, and only when the finished count moved since the last
  // call.
  if (o.recordDir.empty() || finishedRecordings() == reported) return true;
  reported = finishedRecordings();
  // An empty last path after a recording finished is taken as a write failure.
  if (lastWrittenReplay().empty()) {
    error = "cannot write a replay into '" + o.recordDir + "'";
    return false;
  }
  SimJson event;
  event["event"] = "replay";
  event["tick"] = tick;
  event["file"] = lastWrittenReplay();
  printEvent(event);
  return true;
}

bool stopRunRecording(const SimOptions& o, int tick, std::string& error) {
  if (!o.recording()) return true;
  stopRecordingMatches();
  if (!o.recordFile.empty()) {
    if (!lastWrittenReplay().empty()) return true;
    error = "no match was recorded into '" + o.recordFile + "'";
    return false;
  }
  // Stopping may finish one more recording; this announces it before the count is checked.
  if (!reportKeptReplays(o, tick, error)) return false;
  if (reported > 0) return true;
  error = "no match was recorded into '" + o.recordDir + "'";
  return false;
}
