// Going back: the runner's --rewind T:K restores the snapshot of tick T − K
// at the end of tick T and runs on with the same inputs. Whatever the match
// did in between (built a rematch, broke and cut boxes, threw boxes at the
// menu), the run must end in the same world as the run without it, with the
// same tick lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/command_runner.h"

namespace {

// Boxes that break when a cut drum lands on them, beside a wrestler.
const char* breakingArena =
    "addbox(vec(30,2,30),vec(0,-2,0),3,1);"
    "addbox(vec(3,1,3),vec(0,1,0),2,0); breakability(10);"
    "addbox(vec(2,2,2),vec(0,40,0),6,0);"
    "k=vec(0,1,0); repeat(6){ k=rot(k,vec(pi/3,0,0)); cutplane(k,-1.5); }; breakability(10);"
    "man(vec(0,8,-20),vec(0,0,1),2);";

struct RewindCase {
  const char* name;
  std::string run;      // the run's options, without --rewind
  std::string rewinds;  // its --rewind options
};

std::vector<nlohmann::ordered_json> tickLines(const SimOutput& run) { return run.all("tick"); }

TEST(SimRewind, GoingBackAndRunningOnEndsInTheSameWorldWithTheSameTrace) {
  const std::string arena = writeTestFile(".tbm", breakingArena);
  const std::vector<RewindCase> cases = {
      {"dojo, four computers", "--men 4 --ticks 1000 --trace 25", "--rewind 700:400 --rewind 900:1"},
      {"a player's keys and a rematch", "--men 2 --humans 1 --clock 3 --key 10:0x48:down --key 400:0x48:up "
       "--key 410:0x50:down --key 500:0x50:up --until-over --ticks 3000 --trace 25",
       "--rewind 300:290 --rewind 450:100"},
      {"the menu, clicked", "--menu --ticks 900 --click 100:512,300 --click 300:400,250 --click 600:600,350 --trace 25",
       "--rewind 400:350 --rewind 650:100"},
      {"boxes that break and a cut drum", "--mod " + arena + " --men 1 --ticks 400 --trace 10",
       "--rewind 150:140 --rewind 300:5"},
      {"a pad that joins", "--men 3 --ticks 600 --trace 20 --pad 10:1:start:down --pad 12:1:start:up "
       "--pad-axis 200:1:lefty:-32768 --pad 400:1:detach", "--rewind 250:245"},
  };
  for (const RewindCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SimOutput plain = runSimEvents(c.run);
    const SimOutput rewound = runSimEvents(c.run + " " + c.rewinds);
    ASSERT_EQ(plain.status, 0) << plain.otherLines;
    ASSERT_EQ(rewound.status, 0) << rewound.otherLines;
    ASSERT_FALSE(plain.all("end").empty());
    EXPECT_EQ(rewound.all("end"), plain.all("end"));
    EXPECT_EQ(tickLines(rewound), tickLines(plain));
    const auto rewinds = rewound.all("rewind");
    EXPECT_FALSE(rewinds.empty());
    for (const auto& r : rewinds) EXPECT_EQ(r["same"], true) << r.dump();
  }
  // The cases do what they are meant to: the arena broke, the menu chose.
  const SimOutput arenaRun = runSimEvents("--mod " + arena + " --men 1 --ticks 300 --trace 300");
  EXPECT_GT(arenaRun.at("tick", 300)["boxes"].get<int>(), 24);
}

TEST(SimRewind, RewindsThatCannotBeAreRefused) {
  for (const char* args : {"--rewind 10:11", "--rewind 10:0", "--rewind 10", "--rewind 5:2 --record /tmp/never.tbr",
                           "--rewind 5:2 --net-host 0"}) {
    SCOPED_TRACE(args);
    const CommandRun run = runSim(std::string(args) + " --ticks 20");
    EXPECT_EQ(run.status, 2) << run.out;
  }
}

}  // namespace
