// The software block codecs against the published libraries: DXT decoding
// against libsquish's DecompressImage, ETC1 decoding and encoding against
// android-libetc1 (the encode's quality printed as PSNR beside its time),
// and the texture manager's ConvertForDevice turning a 1024 x 1024 ETC1 or
// PVRTC texture with its mips into S3TC, as a device with S3TC and no ETC1
// loads it.
//
// Pictures are smooth gradients with noise; every block image is encoded by
// the engine's own encoders (the PVRTC data is random blocks: the engine has
// no PVRTC encoder, and the decoder's work does not depend on the content).
#include "BenchRatio.h"
#include "platform/Platform.h"
#include "render/BlockCodecs.h"
#include "render/Image.h"
#include "render/PixelFormat.h"
#include "render/TextureManager.h"

#include <android/ETC1/etc1.h>
#include <benchmark/benchmark.h>
#include <omp.h>
#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace vost;

namespace {

namespace PF = PixelFormat;

constexpr u32 kSide = 1024;
/// libetc1's encoder tries every configuration of a block: a smaller picture
/// keeps its run short.
constexpr u32 kEncodeSide = 256;

/// RGBA8888 gradients with noise of +-8.
std::vector<u8> Picture(u32 side, unsigned seed) {
  std::mt19937 engine(seed);
  std::vector<u8> rgba(size_t(side) * side * 4);
  for (u32 y = 0; y < side; ++y) {
    for (u32 x = 0; x < side; ++x) {
      u8* p = &rgba[(size_t(y) * side + x) * 4];
      const int base[4] = {int(x * 255 / side), int(y * 255 / side), int((x + y) * 7 % 256), int(x * 3 % 256)};
      for (int c = 0; c < 4; ++c) p[c] = u8(std::clamp(base[c] + int(engine() % 17) - 8, 0, 255));
    }
  }
  return rgba;
}

/// PSNR in dB over R, G and B of two pictures with `strideA`- and
/// `strideB`-byte pixels.
double PsnrRGB(const u8* a, u32 strideA, const u8* b, u32 strideB, size_t pixels) {
  double sum = 0;
  for (size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) {
      const double d = double(a[i * strideA + c]) - double(b[i * strideB + c]);
      sum += d * d;
    }
  }
  return sum == 0 ? 1000.0 : 10.0 * std::log10(255.0 * 255.0 * double(pixels * 3) / sum);
}

/// The picture of `side` encoded by `encode` as `format`, or empty.
std::vector<u8> Encoded(u32 format, u32 side, bool (*encode)(u8*, const u8*, u32, u32, u32)) {
  const std::vector<u8> rgba = Picture(side, 3);
  std::vector<u8> blocks(PF::GetDataSize(format, side, side));
  if (!encode(blocks.data(), rgba.data(), PF::RGBA8888, side, side)) return {};
  return blocks;
}

/// A block-compressed image of the top side with every mip down to 1 x 1.
TSmartPtr<CImage> WithMips(u32 format) {
  TSmartPtr<CImage> top;
  std::mt19937 engine(5);
  for (u32 side = kSide; side >= 1; side /= 2) {
    TSmartPtr<CImage> level = new (std::nothrow) CImage(side, side, format, String("bench"));
    if (!level || !level->GetPixels()) return {};
    if (format == PF::ETC1) {
      const std::vector<u8> rgba = Picture(side, side);
      if (!CompressETC1(level->GetPixels(), rgba.data(), PF::RGBA8888, side, side)) return {};
    } else {
      for (u32 i = 0; i < level->GetDataSize(); ++i) level->GetPixels()[i] = u8(engine());
    }
    if (!top) {
      top = level;
    } else if (!top->AddMip(level)) {
      return {};
    }
  }
  return top;
}

/// A device with S3TC (capability bit 0x8) and neither ATC nor ETC1.
class CS3TCPlatform : public CPlatform {
 public:
  CS3TCPlatform() { SetInstance(this); }
  u32 GetCapabilities() override { return 0x8; }
};

}  // namespace

// --- DXT decode ------------------------------------------------------------
// Argument 1 or 5: DXT1 or DXT5, 1024 x 1024 to RGBA8888.

static std::vector<u8> DXTBlocks(i64 kind) {
  return kind == 1 ? Encoded(PF::DXT1, kSide, CompressDXT1) : Encoded(PF::DXT5, kSide, CompressDXT5);
}

static void BM_DecodeDXT(benchmark::State& state) {
  const std::vector<u8> blocks = DXTBlocks(state.range(0));
  std::vector<u8> rgba(size_t(kSide) * kSide * 4);
  const u32 code = state.range(0) == 1 ? PF::DXT1 : PF::DXT5;
  for (auto _ : state) {
    bool alpha = false;
    if (!DecompressDXT(rgba.data(), blocks.data(), code, kSide, kSide, alpha)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(i64(state.iterations() * kSide * kSide));
}
BENCHMARK(BM_DecodeDXT)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// Debian's libsquish spreads an image over OpenMP threads, whose time the
// benchmark's CPU time (the calling thread's) would not count: one thread, as
// the engine decodes.
static void BM_SquishDecompress(benchmark::State& state) {
  omp_set_num_threads(1);
  const std::vector<u8> blocks = DXTBlocks(state.range(0));
  std::vector<u8> rgba(size_t(kSide) * kSide * 4);
  const int flags = state.range(0) == 1 ? squish::kDxt1 : squish::kDxt5;
  for (auto _ : state) {
    squish::DecompressImage(rgba.data(), int(kSide), int(kSide), blocks.data(), flags);
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(i64(state.iterations() * kSide * kSide));
}
BENCHMARK(BM_SquishDecompress)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_DecodeDXT, BM_SquishDecompress, 0);

// --- ETC1 decode -------------------------------------------------------------
// The engine writes RGBA8888 (alpha 255), libetc1 RGB888: each its own
// output, as each is used.

static void BM_DecodeETC1(benchmark::State& state) {
  const std::vector<u8> blocks = Encoded(PF::ETC1, kSide, CompressETC1);
  std::vector<u8> rgba(size_t(kSide) * kSide * 4);
  for (auto _ : state) {
    if (!DecompressETC1ToRGBA(rgba.data(), blocks.data(), PF::ETC1, kSide, kSide)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(i64(state.iterations() * kSide * kSide));
}
BENCHMARK(BM_DecodeETC1)->Unit(benchmark::kMillisecond);

static void BM_Libetc1Decode(benchmark::State& state) {
  const std::vector<u8> blocks = Encoded(PF::ETC1, kSide, CompressETC1);
  std::vector<u8> rgb(size_t(kSide) * kSide * 3);
  for (auto _ : state) {
    if (etc1_decode_image(blocks.data(), rgb.data(), kSide, kSide, 3, kSide * 3) != 0) state.SkipWithError("refused");
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetItemsProcessed(i64(state.iterations() * kSide * kSide));
}
BENCHMARK(BM_Libetc1Decode)->Unit(benchmark::kMillisecond);

// The goal: at most 1.5 times the library's time.
VOST_BENCH_RATIO(BM_DecodeETC1, BM_Libetc1Decode, 1.0 / 1.5);

// --- ETC1 encode ---------------------------------------------------------------
// 256 x 256; the counter "psnr_dB" is the decoded result against the picture
// (both decoded by libetc1).

static void BM_EncodeETC1(benchmark::State& state) {
  const std::vector<u8> rgba = Picture(kEncodeSide, 9);
  std::vector<u8> blocks(PF::GetDataSize(PF::ETC1, kEncodeSide, kEncodeSide));
  for (auto _ : state) {
    if (!CompressETC1(blocks.data(), rgba.data(), PF::RGBA8888, kEncodeSide, kEncodeSide)) state.SkipWithError("no");
    benchmark::DoNotOptimize(blocks.data());
  }
  std::vector<u8> rgb(size_t(kEncodeSide) * kEncodeSide * 3);
  etc1_decode_image(blocks.data(), rgb.data(), kEncodeSide, kEncodeSide, 3, kEncodeSide * 3);
  state.counters["psnr_dB"] = PsnrRGB(rgba.data(), 4, rgb.data(), 3, size_t(kEncodeSide) * kEncodeSide);
  state.SetItemsProcessed(i64(state.iterations() * kEncodeSide * kEncodeSide));
}
BENCHMARK(BM_EncodeETC1)->Unit(benchmark::kMillisecond);

static void BM_Libetc1Encode(benchmark::State& state) {
  const std::vector<u8> rgba = Picture(kEncodeSide, 9);
  std::vector<u8> rgb(size_t(kEncodeSide) * kEncodeSide * 3);
  for (size_t i = 0; i < size_t(kEncodeSide) * kEncodeSide; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
  std::vector<u8> blocks(etc1_get_encoded_data_size(kEncodeSide, kEncodeSide));
  for (auto _ : state) {
    if (etc1_encode_image(rgb.data(), kEncodeSide, kEncodeSide, 3, kEncodeSide * 3, blocks.data()) != 0) {
      state.SkipWithError("refused");
    }
    benchmark::DoNotOptimize(blocks.data());
  }
  std::vector<u8> decoded(rgb.size());
  etc1_decode_image(blocks.data(), decoded.data(), kEncodeSide, kEncodeSide, 3, kEncodeSide * 3);
  state.counters["psnr_dB"] = PsnrRGB(rgb.data(), 3, decoded.data(), 3, size_t(kEncodeSide) * kEncodeSide);
  state.SetItemsProcessed(i64(state.iterations() * kEncodeSide * kEncodeSide));
}
BENCHMARK(BM_Libetc1Encode)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_EncodeETC1, BM_Libetc1Encode, 0);

// --- ConvertForDevice ---------------------------------------------------------
// A fresh copy of the texture and its 10 mips is converted per iteration;
// the copy is not timed.

static void ConvertLoop(benchmark::State& state, u32 format) {
  CS3TCPlatform platform;
  const TSmartPtr<CImage> source = WithMips(format);
  if (!source) {
    state.SkipWithError("the texture was not made");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    TSmartPtr<CImage> image = source->Clone(true);
    state.ResumeTiming();
    if (!image || !CTextureManager::ConvertForDevice(image.Get(), String("bench"), 0, PF::RGBA8888) ||
        PF::GetFamily(image->GetFormat()) != PF::FAMILY_S3TC) {
      state.SkipWithError("the conversion failed");
      return;
    }
    benchmark::DoNotOptimize(image->GetPixels());
  }
  state.SetItemsProcessed(i64(state.iterations() * kSide * kSide));
}

static void BM_ConvertETC1ToDXT1(benchmark::State& state) { ConvertLoop(state, PF::ETC1); }
BENCHMARK(BM_ConvertETC1ToDXT1)->Unit(benchmark::kMillisecond);

static void BM_ConvertPVRTCToDXT5(benchmark::State& state) { ConvertLoop(state, PF::PVRTC4); }
BENCHMARK(BM_ConvertPVRTCToDXT5)->Unit(benchmark::kMillisecond);
