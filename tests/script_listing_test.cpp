// Register code: text -> listing, linking with register reuse, running linked code.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "script/compiler.h"
#include "script/register_code.h"

namespace {

class ScriptListing : public ::testing::Test {
 protected:
  void SetUp() override {
    std::fesetround(FE_DOWNWARD);
    path = ::testing::TempDir() + "script_listing_asm.txt";
    std::remove(path.c_str());
  }
  void TearDown() override {
    std::remove(path.c_str());
    std::fesetround(FE_TONEAREST);
  }
  // Compiles text (the last value first set to lastValue) and links it.
  std::string link(const char* text, Operand lastValue = Operand{-1, {0, 0, 0}}) {
    resetCompiler();
    scriptCompiler.lastValue = lastValue;
    compileStatements(text);
    EXPECT_EQ(scriptCompiler.error, 0) << text;
    linkProgram(path.c_str());
    std::ifstream in(path);
    if (!in) return "(no listing)";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string path;
};

// Values nobody reads keep no register: only the result is listed.
TEST_F(ScriptListing, TheConstantResultIsTheOneRegister) {
  EXPECT_EQ(link("x=vec(1,2,3); x;"), "Const: r0 = 1,2,3\nRESULT: r0\n");
  EXPECT_EQ(link("1.5; x=2; vec(1,-2,0.25); 7"), "Const: r0 = 7,7,7\nRESULT: r0\n");
  EXPECT_EQ(link("f()={vec(1,-2,0.25)}; x=f(); y=2"), "Const: r0 = 1,-2,0.25\nRESULT: r0\n");
}

TEST_F(ScriptListing, NoRegistersMeansNoListingAndAZeroResult) {
  EXPECT_EQ(link("x=1; f(a)={a}; y=x+2"), "(no listing)");
  EXPECT_EQ(scriptCompiler.resultRegister, 0);
  Vec3 v = runProgram();
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.z, 0);
}

// The one register operand a text can meet is a last value that names a
// register (before any expression statement of the run). Calls on it are
// emitted, linked with the dead register r1 reused for the sum, and run later.
TEST_F(ScriptListing, RegisterArgumentsAreEmittedLinkedAndRunLater) {
  const char* text = "a=vec(1,2,3); nothing()={}; b=nothing(); c=b*2+a; c";
  EXPECT_EQ(link(text, Operand{0, {0, 0, 0}}),
            "Const: r0 = 2,2,2\n"
            "Const: r2 = 1,2,3\n"
            "op* r1, r0,r0\n"
            "op+ r1, r1,r2\n"
            "RESULT: r1\n");
  EXPECT_EQ(registerCode.registers[1].x, 0);  // nothing ran while compiling
  Vec3 v = runProgram();                      // (2·2) + (1,2,3)
  EXPECT_EQ(v.x, 5);
  EXPECT_EQ(v.y, 6);
  EXPECT_EQ(v.z, 7);
}

TEST_F(ScriptListing, ARegisterRepeatCountIsRefused) {
  resetCompiler();
  scriptCompiler.lastValue = Operand{0, {0, 0, 0}};
  compileStatements("nothing()={}; n=nothing(); repeat(n){}");
  EXPECT_STREQ(scriptCompiler.errorMessage, "Parameter of repeat must be definit");
}

TEST_F(ScriptListing, AnUnwritableListingIsSkipped) {
  resetCompiler();
  compileStatements("1;2");
  linkProgram("/nonexistent-directory/asm.txt");
  EXPECT_EQ(runProgram().x, 2);
}

}  // namespace
