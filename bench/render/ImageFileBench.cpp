// The image file loaders against the libraries' own decode of the same
// bytes: the PNG loader against libpng's simplified read, the JPEG loader
// against libjpeg-turbo reading the scanlines into one buffer; the TGA and
// DDS loaders, which mostly copy, against a memcpy of their pixel bytes.
//
// The picture is 1024 x 1024: smooth gradients with a little noise, as a
// painted texture compresses. PNG and JPEG files are written by the
// libraries themselves (the engine only reads them), TGA and DDS by the
// engine's own loaders. Every load reads from a memory view, as the texture
// manager's loads read from an open file's stream.
#include "BenchRatio.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "render/BlockCodecs.h"
#include "render/DDSLoader.h"
#include "render/Image.h"
#include "render/JPEGLoader.h"
#include "render/PNGLoader.h"
#include "render/PixelFormat.h"
#include "render/TGALoader.h"

#include <benchmark/benchmark.h>
#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <cstddef>
#include <cstdio>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace vost;

namespace {

namespace PF = PixelFormat;

constexpr u32 kSide = 1024;

/// RGBA8888 gradients with noise of +-6.
std::vector<u8> Picture() {
  std::mt19937 engine(11);
  std::vector<u8> rgba(size_t(kSide) * kSide * 4);
  for (u32 y = 0; y < kSide; ++y) {
    for (u32 x = 0; x < kSide; ++x) {
      u8* p = &rgba[(size_t(y) * kSide + x) * 4];
      const int base[4] = {int(x / 4), int(y / 4), int((x + y) / 8), 255 - int(y / 8)};
      for (int c = 0; c < 4; ++c) p[c] = u8(std::clamp(base[c] + int(engine() % 13) - 6, 0, 255));
    }
  }
  return rgba;
}

std::vector<u8> EncodePNG(const std::vector<u8>& rgba) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = kSide;
  png.height = kSide;
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::vector<u8> file(size);
  if (!png_image_write_to_memory(&png, file.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  file.resize(size);
  return file;
}

std::vector<u8> EncodeJPEG(const std::vector<u8>& rgba) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = kSide;
  info.image_height = kSide;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<u8> row(kSide * 3);
  while (info.next_scanline < kSide) {
    const u8* source = &rgba[size_t(info.next_scanline) * kSide * 4];
    for (u32 x = 0; x < kSide; ++x) std::memcpy(&row[x * 3], source + x * 4, 3);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<u8> file(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return file;
}

/// What `loader` writes for an image of `format` made from the picture.
std::vector<u8> SaveWith(IImageLoader& loader, const std::vector<u8>& rgba, u32 format) {
  TSmartPtr<CImage> image = new (std::nothrow) CImage(kSide, kSide, PF::RGBA8888, String("bench"));
  if (!image || !image->GetPixels()) return {};
  std::memcpy(image->GetPixels(), rgba.data(), rgba.size());
  if (format == PF::DXT5) {
    TSmartPtr<CImage> blocks = new (std::nothrow) CImage(kSide, kSide, PF::DXT5, String("bench"));
    if (!blocks || !CompressDXT5(blocks->GetPixels(), rgba.data(), PF::RGBA8888, kSide, kSide)) return {};
    image = blocks;
  } else if (format != PF::RGBA8888 && !image->Convert(format, false)) {
    return {};
  }
  CMemoryStream stream;
  if (!loader.Save(&stream, image)) return {};
  return std::vector<u8>(stream.GetData(), stream.GetData() + stream.GetLength());
}

struct SFiles {
  SFiles() {
    const std::vector<u8> rgba = Picture();
    png = EncodePNG(rgba);
    jpeg = EncodeJPEG(rgba);
    CTGALoader tga;
    tga32 = SaveWith(tga, rgba, PF::RGBA8888);
    tga24 = SaveWith(tga, rgba, PF::RGB888);
    CDDSLoader dds;
    ddsDXT5 = SaveWith(dds, rgba, PF::DXT5);
    ddsRGBA = SaveWith(dds, rgba, PF::RGBA8888);
  }
  std::vector<u8> png, jpeg, tga32, tga24, ddsDXT5, ddsRGBA;
};

const SFiles& Files() {
  static const SFiles files;
  return files;
}

/// Loads `file` through `loader` once per iteration.
void LoadLoop(benchmark::State& state, IImageLoader& loader, const std::vector<u8>& file) {
  if (file.empty()) {
    state.SkipWithError("the file was not written");
    return;
  }
  std::vector<u8> bytes = file;
  u64 pixels = 0;
  for (auto _ : state) {
    CStream stream(bytes.data(), u32(bytes.size()), false);
    TSmartPtr<CImage> image = loader.Load(&stream, String("bench"));
    if (!image) {
      state.SkipWithError("the load failed");
      return;
    }
    pixels = image->GetDataSize();
    benchmark::DoNotOptimize(image->GetPixels());
  }
  state.SetBytesProcessed(i64(state.iterations() * pixels));
  state.counters["file_KiB"] = double(file.size()) / 1024.0;
}

/// The reference of the memory formats: one block of `bytes` copied.
void CopyLoop(benchmark::State& state, size_t bytes) {
  std::vector<u8> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(i64(state.iterations() * bytes));
}

}  // namespace

// --- PNG -----------------------------------------------------------------

static void BM_LoadPNG(benchmark::State& state) {
  CPNGLoader loader;
  LoadLoop(state, loader, Files().png);
}
BENCHMARK(BM_LoadPNG)->Unit(benchmark::kMillisecond);

static void BM_LibpngDecode(benchmark::State& state) {
  const std::vector<u8>& file = Files().png;
  std::vector<u8> pixels(size_t(kSide) * kSide * 4);
  for (auto _ : state) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
      state.SkipWithError("libpng refused the file");
      return;
    }
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
      state.SkipWithError("libpng failed");
      return;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(i64(state.iterations() * pixels.size()));
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);

// The goal: at most 1.2 times the library's time.
VOST_BENCH_RATIO(BM_LoadPNG, BM_LibpngDecode, 1.0 / 1.2);

// --- JPEG ----------------------------------------------------------------

static void BM_LoadJPEG(benchmark::State& state) {
  CJPEGLoader loader;
  LoadLoop(state, loader, Files().jpeg);
}
BENCHMARK(BM_LoadJPEG)->Unit(benchmark::kMillisecond);

static void BM_LibjpegDecode(benchmark::State& state) {
  const std::vector<u8>& file = Files().jpeg;
  std::vector<u8> pixels(size_t(kSide) * kSide * 3);
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    const size_t rowSize = size_t(info.output_width) * info.output_components;
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = pixels.data() + info.output_scanline * rowSize;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(i64(state.iterations() * pixels.size()));
}
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_LoadJPEG, BM_LibjpegDecode, 1.0 / 1.2);

// --- TGA and DDS -----------------------------------------------------------
// Argument 32 or 24: the TGA's bits per pixel (24 swaps B and R as it reads).

static void BM_LoadTGA(benchmark::State& state) {
  CTGALoader loader;
  LoadLoop(state, loader, state.range(0) == 32 ? Files().tga32 : Files().tga24);
}
BENCHMARK(BM_LoadTGA)->Arg(32)->Arg(24)->Unit(benchmark::kMillisecond);

static void BM_CopyTGAPixels(benchmark::State& state) { CopyLoop(state, size_t(kSide) * kSide * state.range(0) / 8); }
BENCHMARK(BM_CopyTGAPixels)->Arg(32)->Arg(24)->Unit(benchmark::kMillisecond);

// 24-bit pixels are swapped as they are read, and at most 1.8 times the
// copy's time (0.55x) leaves them room for it.
VOST_BENCH_RATIO(BM_LoadTGA / 32, BM_CopyTGAPixels, 0.5);
VOST_BENCH_RATIO(BM_LoadTGA / 24, BM_CopyTGAPixels, 0.55);

// Argument 8: DXT5 blocks (8 bits a pixel); 32: RGBA8888.
static void BM_LoadDDS(benchmark::State& state) {
  CDDSLoader loader;
  LoadLoop(state, loader, state.range(0) == 8 ? Files().ddsDXT5 : Files().ddsRGBA);
}
BENCHMARK(BM_LoadDDS)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

static void BM_CopyDDSPixels(benchmark::State& state) { CopyLoop(state, size_t(kSide) * kSide * state.range(0) / 8); }
BENCHMARK(BM_CopyDDSPixels)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_LoadDDS, BM_CopyDDSPixels, 0.5);
