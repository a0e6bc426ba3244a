// PNG decoding: a 512×512 picture, the size of a cross-promotion icon or banner.
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/Texture.h"

namespace {
// A picture with gradients and some noise, so the compressed data is not trivially small.
std::string MakePng512() {
  const int w = 512, h = 512;
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same noise on every
      // run.
      seed = seed * 1664525u + 1013904223u;
      unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<unsigned char>(x / 2);
      p[1] = static_cast<unsigned char>(y / 2);
      // The top three bits of the seed add 0 to 7. Near the far corner the sum can pass 255 and
      // the cast wraps it: 1022 / 4 = 255, plus 7 is 262, stored as 6.
      p[2] = static_cast<unsigned char>((x + y) / 4 + (seed >> 29));
      p[3] = 255;
    }
  std::string out;
  stbi_write_png_to_func([](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  }, &out, w, h, 4, px.data(), w * 4);
  return out;
}

void BM_DecodePng512(benchmark::State& state) {
  // Encoded once before the loop, so only decoding is timed.
  const std::string png = MakePng512();
  for (auto _ : state) {
    // A new texture each pass, so its construction and destruction count too.
    eng::Texture2D tex(2, 2);
    bool ok = tex.LoadImage(png);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(tex.GetRawTextureData().data());
  }
  // Throughput is in compressed bytes, not the 1,048,576 bytes of decoded pixels.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(png.size()));
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_DecodePng512)->Unit(benchmark::kMillisecond);
}  // namespace
