// Building arenas from text: the editor rebuilds the whole arena on every
// keystroke, so a build must stay far below a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "script/arena.h"
#include "script/arena_build.h"
#include "script/compiler.h"
#include "sim/float_mode.h"

namespace {

// Compiles and builds built-in arena N (1..5) into the world tables.
void BM_BuildArena(benchmark::State& state) {
  const char* text = builtInArenaTexts[state.range(0)];
  setSimulationFloatMode();
  for (auto _ : state) {
    beginArenaBuild();
    const char* error = compileArenaText(text);
    endArenaBuild(error != nullptr);
    benchmark::DoNotOptimize(error);
  }
}
BENCHMARK(BM_BuildArena)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

// Pure compilation: a user function called in a loop, no world commands.
void BM_CompileArithmetic(benchmark::State& state) {
  const std::string text =
      "f(a,b)={ selx(a-b, rot(a, vec(0.1,0.2,0.3)), normalize(b)*2^0.5) };"
      "p=vec(1,2,3); repeat(1000){ p=f(p, vec(3,2,1)) + mod(p, 7); };";
  setSimulationFloatMode();
  for (auto _ : state) {
    resetCompiler();
    compileStatements(text.c_str());
    benchmark::DoNotOptimize(scriptCompiler.error);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CompileArithmetic)->Unit(benchmark::kMicrosecond);

}  // namespace
