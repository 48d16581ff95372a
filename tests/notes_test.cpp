// Problems the game plays on past: said once on stderr, shown for a while.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "app/configuration.h"
#include "app/screenshot.h"
#include "render/notes.h"

namespace {

// Counts overlapping matches too, because each search resumes one character after the start of the
// last match. A text with no match gives 0.
int countOf(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

TEST(Notes, EachProblemIsSaidOnceAndShownForAWhile) {
  // Starts with no notes, so a note left by an earlier test cannot be shown here or treat a new
  // report as a repeat.
  clearNotes();
  const char* texts[4];
  ::testing::internal::CaptureStderr();
  reportProblem("Screenshot not saved", "disk full");
  // The same title and reason again must add nothing to stderr: the check below finds one newline
  // in all the captured text.
  reportProblem("Screenshot not saved", "disk full");
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(countOf(said, "Screenshot not saved: disk full\n"), 1) << said;
  EXPECT_EQ(countOf(said, "\n"), 1) << said;

  // The time runs from the first frame that shows the note.
  ASSERT_EQ(notesToShow(50000, texts, 4), 1);
  EXPECT_STREQ(texts[0], "Screenshot not saved");
  // The note lasts exactly noteMilliseconds from its first showing at 50000. It is still shown one
  // millisecond before the end and gone at 50000 + noteMilliseconds.
  EXPECT_EQ(notesToShow(50000 + noteMilliseconds - 1, texts, 4), 1);
  EXPECT_EQ(notesToShow(50000 + noteMilliseconds, texts, 4), 0);

  // Another reason is news: said and shown again.
  ::testing::internal::CaptureStderr();
  // Same title with a different reason, so this is not a repeat.
  reportProblem("Screenshot not saved", "no such folder");
  EXPECT_EQ(countOf(::testing::internal::GetCapturedStderr(), "\n"), 1);
  // 70000 is past the first note's end, so the one note shown here is the new report.
  ASSERT_EQ(notesToShow(70000, texts, 4), 1);
  clearNotes();
}

// A remark (a screenshot saved) is shown after the problems, for the same
// while, without a word on stderr; the next remark replaces it.
TEST(Notes, ARemarkIsShownNotSaidAndTheNextReplacesIt) {
  clearNotes();
  const char* texts[4];
  ::testing::internal::CaptureStderr();
  // The remark is given first but is listed second below, because problems come before remarks.
  showRemark("Screenshot saved: tumblefolk3.bmp");
  reportProblem("No sound device", "none");
  EXPECT_EQ(countOf(::testing::internal::GetCapturedStderr(), "\n"), 1);
  ASSERT_EQ(notesToShow(1000, texts, 4), 2);
  EXPECT_STREQ(texts[0], "No sound device");
  EXPECT_STREQ(texts[1], "Screenshot saved: tumblefolk3.bmp");
  showRemark("Screenshot saved: tumblefolk4.bmp");
  // At 1000 + noteMilliseconds the problem's time is over. The replacing remark's clock starts at
  // this frame, so it lasts one more noteMilliseconds.
  ASSERT_EQ(notesToShow(1000 + noteMilliseconds, texts, 4), 1);
  EXPECT_STREQ(texts[0], "Screenshot saved: tumblefolk4.bmp");
  EXPECT_EQ(notesToShow(1000 + 2 * noteMilliseconds, texts, 4), 0);
  clearNotes();
}

// Each failure the player could meet without a word before.
TEST(Notes, SettingsAndScreenshotFailuresAreSaid) {
  // mkdtemp fills in the six X characters of the buffer and returns it, so the name is copied into
  // a std::string at once.
  char pattern[] = "/tmp/grappler-notes-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const struct {
    const char* what;
    std::function<void()> fail;
    const char* note;
  } cases[] = {
      {"settings folder blocked by a file",
       [&] {
         // A plain file stands where the settings folder would be made, so making the folder must
         // fail.
         std::system(("touch " + folder + "/Fernwick").c_str());
         setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
         EXPECT_FALSE(writeConfiguration());
       },
       "Settings not saved"},
      {"no home folder",
       [] {
         unsetenv("XDG_CONFIG_HOME");
         // HOME is saved before it is removed so that it can be put back; a HOME that was unset
         // stays unset.
         std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
         unsetenv("HOME");
         EXPECT_FALSE(writeConfiguration());
         if (!home.empty()) setenv("HOME", home.c_str(), 1);
       },
       "Settings not saved"},
      {"screenshot with no picture to read",
       [] {
         // A mode size is set but there is no picture behind it, so the screenshot has nothing to
         // read.
         modeWidth = 64;
         modeHeight = 48;
         saveScreenshot("tumblefolk", 0);
       },
       "Screenshot not saved"},
  };
  for (const auto& c : cases) {
    // Each case starts from fresh app state and no notes, so one case's note cannot hide another's
    // as a repeat.
    resetAppState();
    clearNotes();
    ::testing::internal::CaptureStderr();
    c.fail();
    std::string said = ::testing::internal::GetCapturedStderr();
    // Only the title followed by ": " is counted, so the reason may have any wording.
    EXPECT_EQ(countOf(said, std::string(c.note) + ": "), 1) << c.what << ": " << said;
    const char* texts[2];
    ASSERT_EQ(notesToShow(1000, texts, 2), 1) << c.what;
    EXPECT_STREQ(texts[0], c.note) << c.what;
  }
  clearNotes();
  // Undoes the setenv in the first case.
  unsetenv("XDG_CONFIG_HOME");
  std::system(("rm -rf " + folder).c_str());
}

}  // namespace
