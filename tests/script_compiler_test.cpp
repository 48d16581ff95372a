// The arena language: text -> value, text -> error message, built-ins and operators.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "script/compiler.h"
#include "script/register_code.h"

namespace {

class ScriptCompile : public ::testing::Test {
 protected:
  void SetUp() override { std::fesetround(FE_DOWNWARD); }
  void TearDown() override { std::fesetround(FE_TONEAREST); }

  // Compiles text from a fresh reset; returns the error message or "".
  static std::string compile(const std::string& text) {
    resetCompiler();
    compileStatements(text.c_str());
    return scriptCompiler.error ? scriptCompiler.errorMessage : "";
  }
  // The value of the text's last expression statement.
  static Vec3 value(const std::string& text) {
    std::string error = compile(text);
    EXPECT_EQ(error, "") << text;
    EXPECT_EQ(scriptCompiler.lastValue.reg, -1) << text;
    return scriptCompiler.lastValue.value;
  }
  static Vec3 variable(const char* name) {
    ScriptVariable* v = findVariable(name);
    EXPECT_NE(v, nullptr) << name;
    return v ? v->operand.value : Vec3{NAN, NAN, NAN};
  }
};

void expectNear(Vec3 v, float x, float y, float z, const std::string& what, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance) << what;
  EXPECT_NEAR(v.y, y, tolerance) << what;
  EXPECT_NEAR(v.z, z, tolerance) << what;
}

struct ValueCase {
  const char* text;
  float x, y, z;
};

TEST_F(ScriptCompile, ExpressionsGiveTheirValues) {
  const float pi = 3.1415927f;
  const ValueCase cases[] = {
      {"1 + 2 * 3", 7, 7, 7},
      {"8 / 2 / 2", 2, 2, 2},
      {"2^3^2", 64, 64, 64},  // '^' groups from the left
      {"-2^2", 4, 4, 4},      // the minus belongs to the literal
      {"- 5", -5, -5, -5},
      {"--5", 5, 5, 5},
      {"5.", 5, 5, 5},
      {"2.25", 2.25f, 2.25f, 2.25f},
      {"(1+2)*(3-1)", 6, 6, 6},
      {"10-2-3", 5, 5, 5},
      {"2*3^2", 18, 18, 18},
      {"1\n+ 2", 3, 3, 3},  // a line break before an operator is fine
      {"pi", pi, pi, pi},
      {"_e", 2.7182817f, 2.7182817f, 2.7182817f},
      {"ans", 0, 0, 0},
      {"vec(1,2,3)^2", 1, 4, 9},
      {"vec(1,2,3)*2", 2, 4, 6},
      // Built-ins, quirks included.
      {"atanxy(vec(1,0,0))", pi / 2, pi / 2, pi / 2},
      {"atanxy(vec(0,1,0))", 0, 0, 0},
      {"abs(vec(3,4,0))", 5, 5, 5},
      {"vec(vec(1,9,9), 2, 3)", 1, 2, 3},
      {"selx(vec(0,5,5), vec(1,1,1), vec(2,2,2))", 2, 2, 2},
      {"selx(vec(0.5,5,5), vec(1,1,1), vec(2,2,2))", 1, 1, 1},
      {"selx(vec(0/0,5,5), 1, 2)", 2, 2, 2},
      {"cos(vec(0,0,0))", 1, 1, 1},
      {"sin(vec(0,0,0))", 1, 1, 1},  // sin, tan and atan answer with the cosine
      {"tan(vec(0,pi,0))", 1, -1, 1},
      {"atan(0)", 1, 1, 1},
      {"cos(vec(pi,0,pi/2))", -1, 1, 0},
      {"dot(vec(1,2,3), vec(4,5,6))", 32, 32, 32},
      {"normalize(vec(0,0,0))", 0, 0, 0},
      {"normalize(vec(0,3,4))", 0, 0.6f, 0.8f},
      {"mod(vec(-7,7,7), vec(3,3,-3))", -1, 1, 1},
      {"rot(vec(0,1,0), vec(0.5,0,0))", 0, std::cos(0.5f), -std::sin(0.5f)},
      {"rot(vec(1,2,3), 0)", 1, 2, 3},
      {"(0-2)^3", -8, -8, -8},
      {"2^0.5", std::sqrt(2.0f), std::sqrt(2.0f), std::sqrt(2.0f)},
      {"0^2", 0, 0, 0},
      {"(0-8)^(1/3)", 1, 1, 1},  // real part of the principal complex power
  };
  for (const ValueCase& c : cases) expectNear(value(c.text), c.x, c.y, c.z, c.text, 1e-4f);
}

TEST_F(ScriptCompile, NotANumberAndInfinityFlowOn) {
  Vec3 v = value("0^0");
  EXPECT_TRUE(std::isnan(v.x));
  v = value("1/0");
  EXPECT_TRUE(std::isinf(v.x));
  v = value("mod(1, 0)");
  EXPECT_TRUE(std::isnan(v.x));
}

struct ErrorCase {
  const char* text;
  const char* message;
};

TEST_F(ScriptCompile, ErrorsReportTheirExactMessage) {
  const ErrorCase cases[] = {
      {"vec(1,2)", "Unexpected )"},
      {"vec(1,2,3,4)", "Expected )"},
      {"abs()", "Value or ( expected"},
      {"(1+2", "Expected )"},
      {"1)", "Unexpected )"},
      {"-(5)", "Value or ( expected"},
      {"-abs(1)", "minus not supported now"},
      {"vec(1,\n2,3)", "Value or ( expected"},
      {"x=1+ ;", "Value or ( expected"},
      {".5", "Value or ( expected"},
      {"a=1; ;b=2", "Value or ( expected"},
      {"abcdefghijklmnop=1", "identifier too long"},
      {"pi=3", "Constant cannot be modified"},
      {"ans=3", "Constant cannot be modified"},
      {"nosuchfunction(1)", "Undefined Function"},
      {"nosuchvariable+1", "No such command or variable"},
      {"1 # 2", "Operator expected"},
      {"vec(1 2,3)", "Operator expected"},
      {"abs(1,2)", "Expected )"},
      {"vec(1;2,3)", "More parameters expected"},
      {"vec(1,2;3)", "More parameters expected"},
      {"abs(x)=1", "Default function cannot be overriden"},
      {"addthing(a b)={1}", "Parameter variables exlected"},
      {"addthing(a,,b)={1}", "Parameter variables exlected"},
      {"addthing(a, b)={1}", "Parameter variables exlected"},  // no space after a comma
      {"addthing(1)={1}", "Parameter variables exlected"},     // a parameter is a name
      {"addthing(a,2b)={1}", "Parameter variables exlected"},
      {"addthing(a)=1", "{ expected to define function"},
      {"addthing(a)={ a+1", "function definition not closed by }"},
      {"addthing(a)={ {a+1}", "function definition not closed by }"},
      {"repeat 2 {}", "( expected after repeat"},
      {"repeat(2) x=1;", "{ expected for repeat"},
      {"repeat(2){ x=1;", "{ for repeat must be closed by }"},
      {"repeat(2){ x=1 }", "Operator expected"},
      {"repeat(-1){}", "Parameter of repeat cannot be negative"},
      {"repeat(0/0){}", "Parameter of repeat must be definit"},  // no number is no count
      {"repeat(0-1/0){}", "Parameter of repeat cannot be negative"},
      {"repeat(0){", "{ for repeat must be closed by }"},
      {"repeat=1", "( expected after repeat"},
      {"noparams()={1}; noparams(1)", "No parameter expected"},
      {"oneparam(a)={a}; oneparam()", "Value or ( expected"},
      {"oneparam(a)={a}; oneparam(1,2)", "Expected )"},
      // Our own limits.
      {"x=1; -x", "minus not supported before a variable: write 0-name"},
      {"r()={r()}; r()", "Nesting too deep: at most 200 open parentheses, blocks and calls"},
      {"repeat(100000){repeat(100000){x=1;}}", "Arena text runs too long: endless repeat or recursion?"},
      {"repeat(1e9){}", "Operator expected"},  // no exponents in numbers
      {"repeat(4000000000){x=1;}", "Arena text runs too long: endless repeat or recursion?"},
      {"repeat(1/0){x=1;}", "Arena text runs too long: endless repeat or recursion?"},
      {"many(a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q)={1}", "Too many parameters: at most 16"},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(compile(c.text), c.message) << c.text;
}

TEST_F(ScriptCompile, TheFirstErrorWinsAndStopsTheText) {
  EXPECT_EQ(compile("x=1; y=nothing; z=abs("), "No such command or variable");
  EXPECT_EQ(findVariable("z"), nullptr);
  EXPECT_EQ(variable("x").x, 1);
}

TEST_F(ScriptCompile, IdentifiersHoldFifteenCharacters) {
  EXPECT_EQ(compile("abcdefghijklmno=4; y=abcdefghijklmno*2"), "");
  EXPECT_EQ(variable("y").x, 8);
}

TEST_F(ScriptCompile, StatementsAndSeparators) {
  EXPECT_EQ(compile(";;x=1;;y=2;\n\tz=x+y;"), "");
  EXPECT_EQ(variable("z").x, 3);
  EXPECT_EQ(compile("x=1+;"), "");  // the dangling operator is dropped
  EXPECT_EQ(variable("x").x, 1);
  EXPECT_EQ(compile("x = x + 1"), "");  // a new variable exists before its value is compiled
  EXPECT_EQ(variable("x").x, 1);
  EXPECT_EQ(compile("repeat(2){x=x+1;}y=x"), "");  // a statement may follow a block directly
  EXPECT_EQ(variable("y").x, 2);
}

TEST_F(ScriptCompile, ExpressionLevelsHoldSixtyFourOperands) {
  std::string sum = "1";
  for (int i = 1; i < 64; ++i) sum += "+1";
  EXPECT_EQ(value(sum).x, 64);
  EXPECT_EQ(compile(sum + "+1"), "Too many operands: at most 64 in one expression level");
  EXPECT_EQ(value("(" + sum + ")+(" + sum + ")").x, 128);
}

TEST_F(ScriptCompile, RepeatRecompilesItsBlockOnEveryPass) {
  const struct {
    const char* count;
    float result;
  } cases[] = {{"3", 3}, {"2.9", 2}, {"-0.5", 0}, {"0", 0}};
  for (const auto& c : cases) {
    std::string text = std::string("n=0; repeat(") + c.count + "){ n=n+1; }";
    EXPECT_EQ(compile(text), "") << text;
    EXPECT_EQ(variable("n").x, c.result) << text;
  }
  // A zero count skips a non-empty block, nested braces included.
  EXPECT_EQ(compile("n=5; repeat(0){ n=n+1; repeat(2){ n=n+1; } } m=n"), "");
  EXPECT_EQ(variable("m").x, 5);
  EXPECT_EQ(compile("n=0; repeat(3){ repeat(4){ n=n+1; }; }"), "");
  EXPECT_EQ(variable("n").x, 12);
}

TEST_F(ScriptCompile, UserFunctionsExpandTheirBodyAtEachCall) {
  EXPECT_EQ(compile("incr(a)={a=a+1; a}; y=incr(1);"), "");
  EXPECT_EQ(variable("y").x, 2);
  EXPECT_EQ(findVariable("a"), nullptr);  // parameters are local

  EXPECT_EQ(compile("setg()={gl=7;}; setg(); y=gl"), "");  // other new names are global
  EXPECT_EQ(variable("y").x, 7);

  EXPECT_EQ(compile("sum3(a,b,c)={a+b+c}; y=sum3(1,2,sum3(3,4,5))"), "");
  EXPECT_EQ(variable("y").x, 15);

  // The caller's parameters are not visible inside a called function.
  EXPECT_EQ(compile("inner()={q}; outer(q)={inner()}; outer(1)"), "No such command or variable");

  // Errors in a body appear only when it is called.
  EXPECT_EQ(compile("broken()={ 1 + }; x=1"), "");
  EXPECT_EQ(compile("broken()"), "Value or ( expected");
}

TEST_F(ScriptCompile, AFunctionWithoutExpressionStatementsGivesTheLastValue) {
  EXPECT_EQ(compile("7; nothing()={x=5;}; y=nothing();"), "");
  EXPECT_EQ(variable("y").x, 7);
}

TEST_F(ScriptCompile, UserFunctionsSurviveAReset) {
  EXPECT_EQ(compile("keptfn(a)={a*3}"), "");
  EXPECT_EQ(value("keptfn(2)").x, 6);
  EXPECT_EQ(compile("neverdefined(2)"), "Undefined Function");
  // Redefinition replaces parameters and body in place.
  EXPECT_EQ(compile("keptfn(a,b)={a-b}"), "");
  EXPECT_EQ(value("keptfn(5,1)").x, 4);
}

TEST_F(ScriptCompile, AFunctionMayRedefineItselfWhileRunning) {
  EXPECT_EQ(compile("selfdef()={selfdef()={2}; 1}; a=selfdef(); b=selfdef()"), "");
  EXPECT_EQ(variable("a").x, 1);
  EXPECT_EQ(variable("b").x, 2);
}

// Only the program's result is read, so only the last expression statement
// keeps a register: any number of statements fits the register file.
TEST_F(ScriptCompile, OnlyTheResultTakesARegister) {
  EXPECT_EQ(compile("x=1; y=2"), "");
  EXPECT_EQ(registerCode.registerCount, 0);
  EXPECT_EQ(compile("1; x=2; vec(1,2,3)"), "");
  EXPECT_EQ(registerCode.registerCount, 1);
  EXPECT_EQ(scriptCompiler.resultRegister, 0);
  EXPECT_EQ(registerCode.registers[0].y, 2);
  EXPECT_EQ(compile("repeat(5000){1;}"), "");
  EXPECT_EQ(registerCode.registerCount, 1);
}

TEST_F(ScriptCompile, EachCompilationStartsFromTheLastValueZero) {
  EXPECT_EQ(compile("7"), "");
  EXPECT_EQ(compile("nothing()={x=5;}; y=nothing()"), "");
  EXPECT_EQ(scriptCompiler.lastValue.reg, -1) << "a constant, never a register";
  EXPECT_EQ(variable("y").x, 0) << "not the 7 of the compilation before";
}

struct PlaceCase {
  const char* text;
  const char* message;
  int line, column;
};

// Every error says where the compiler stopped: 1-based line and column, in
// characters. Inside a body defined by the same text the place is in that
// body; a body from an earlier text is not in this one, so the call is the place.
TEST_F(ScriptCompile, ErrorsCarryTheirLineAndColumn) {
  const PlaceCase cases[] = {
      {"abs()", "Value or ( expected", 1, 5},
      {"x=1;\ny=abs()", "Value or ( expected", 2, 7},
      {"vec(1,\n2,3)", "Value or ( expected", 1, 7},  // stopped at the line break
      {"x=1;\r\n\ty=(1", "Expected )", 2, 6},          // at the end of the text
      {"f(a)={a+#};\nf(1)", "Value or ( expected", 1, 9},
      {"f(a)={\n  a+#};\nf(1)", "Value or ( expected", 2, 5},
      {"g()={x=1}; repeat(2){\n  g(); h();\n}", "Undefined Function", 2, 10},
      {"f()={\xc3\xa9}; x=1 #", "Operator expected", 1, 14},  // the two-byte letter is one column
      {"abcdefghijklmnopq=1", "identifier too long", 1, 16},
  };
  for (const PlaceCase& c : cases) {
    EXPECT_EQ(compile(c.text), c.message) << c.text;
    EXPECT_EQ(scriptCompiler.errorLine, c.line) << c.text;
    EXPECT_EQ(scriptCompiler.errorColumn, c.column) << c.text;
  }
  EXPECT_EQ(compile("earlier()={1+#}"), "");
  EXPECT_EQ(compile("x=1;\n  earlier();y=2"), "Value or ( expected");
  EXPECT_EQ(scriptCompiler.errorLine, 2);
  EXPECT_EQ(scriptCompiler.errorColumn, 12) << "just after the call";
  EXPECT_EQ(compile("x=1"), "");
  EXPECT_EQ(scriptCompiler.errorLine, 0);
}

// Functions stay callable from later texts, but the table's 1024 slots are
// counted per compilation: renames over a long session never fill it.
TEST_F(ScriptCompile, UserFunctionsAreCountedPerCompilation) {
  EXPECT_EQ(compile("survivor(a)={a*2}"), "");
  for (int i = 0; i < 1100; ++i) {
    const std::string name = "renamed" + std::to_string(i);
    ASSERT_EQ(compile(name + "()={1}; " + name + "()"), "") << i;
    if (i % 100 == 0) {
      ASSERT_EQ(compile("survivor(2)"), "") << "used again, so kept";
    }
  }
  EXPECT_EQ(value("survivor(4)").x, 8);
  std::string many;
  for (int i = 0; i < 1024; ++i) many += "many" + std::to_string(i) + "()={1};";
  EXPECT_EQ(compile(many), "");
  EXPECT_EQ(compile(many + "onemore()={1}"), "Too many user functions: at most 1024 in one build");
}

}  // namespace
