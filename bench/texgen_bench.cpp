// Generating the game's 23 textures from scratch, and loading them from the
// TGA cache.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "texgen/texture_cache.h"
#include "texgen/texture_generator.h"
#include "texgen/texture_operations.h"
#include "texgen/texture_programs.h"

namespace {

// The cache is disabled, so every iteration runs all the texture programs; the cache is reset
// afterwards so that later benchmarks start from its defaults.
void BM_GenerateGameTexturesNoCache(benchmark::State& state) {
  textureCache = TextureCache{};
  textureCache.enabled = false;
  for (auto _ : state) {
    auto images = generateTextures(gameTexturePrograms, nullptr);
    benchmark::DoNotOptimize(images.data());
  }
  textureCache = TextureCache{};
}
BENCHMARK(BM_GenerateGameTexturesNoCache)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Uses a fresh temporary folder. The untimed first call writes the cache files, and every timed
// pass reads them back.
void BM_LoadGameTexturesFromCache(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path directory = fs::temp_directory_path() / "texgen-bench-cache";
  fs::remove_all(directory);
  fs::create_directory(directory);
  textureCache = TextureCache{};
  textureCache.directory = directory.string();
  generateTextures(gameTexturePrograms, nullptr);  // fills the cache
  for (auto _ : state) {
    // Set back to 0, as it was before the filling call, so each pass starts from the same cache
    // state that call began with.
    textureCache.counter = 0;
    auto images = generateTextures(gameTexturePrograms, nullptr);
    benchmark::DoNotOptimize(images.data());
  }
  textureCache = TextureCache{};
  fs::remove_all(directory);
}
BENCHMARK(BM_LoadGameTexturesFromCache)->Unit(benchmark::kMillisecond);

// The single operations that dominate generation, on a noisy layer.
void BM_Operation(benchmark::State& state, std::initializer_list<uint8_t> bytes) {
  auto w = std::make_unique<TextureWorkspace>();
  // Lists shorter than nine bytes leave the remaining bytes zero.
  uint8_t op[9] = {};
  std::copy(bytes.begin(), bytes.end(), op);
  const uint8_t noise[9] = {OpFractalNoise, 1, 0, 0, 1, 2, 3, 4, 0};
  const uint8_t noise2[9] = {OpFractalNoise, 1, 1, 0, 5, 6, 7, 8, 0};
  // Two noise passes fill the workspace, and layer 1 is then copied over layer 0, so the timed
  // operation starts on noise.
  fractalNoise(*w, noise);
  fractalNoise(*w, noise2);
  w->layers[0] = w->layers[1];
  // Looked up once by its first byte, outside the timed loop.
  TextureOperation operation = textureOperation(op[0]);
  for (auto _ : state) {
    // Each pass works on the result of the one before, so layer 0 keeps changing between
    // iterations.
    operation(*w, op);
    benchmark::DoNotOptimize(w->layers[0].pixels[0]);
  }
}
// Each braced list becomes the `bytes` argument, and the second name becomes the benchmark's
// suffix.
BENCHMARK_CAPTURE(BM_Operation, fractalNoise, {OpFractalNoise, 1, 0, 0, 0x19, 0x15, 0xd2, 0xc1})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Operation, cellDistance43, {OpCellDistance, 0, 0, 43, 87, 0x19, 0x15, 0xd2, 0xc1})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Operation, displace, {OpDisplace, 0, 1, 0, 255, 1, 1, 254})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Operation, blur40, {OpBlur, 0, 40})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Operation, sineWarp, {OpSineWarp, 0, 3, 1, 60, 0, 0, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Operation, smoothNoise16, {OpSmoothNoise, 1, 0, 16, 0xa2, 0x07, 0x19, 0x8c})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Operation, hueSaturation, {OpHueSaturation, 0, 237, 29})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Operation, emboss, {OpEmboss, 0})->Unit(benchmark::kMicrosecond);

}  // namespace
