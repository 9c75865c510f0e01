// Throughput of the compressed stream against zlib called directly at level 1
// on the same data: compressing into memory as the save writer does (one
// write, direct mode), compressing as the file layer does (buffered, then one
// pass at Close), and reading back as the loaders do (one read of the whole
// claimed size). The data is text-like, as databases and saves are.
#include "BenchRatio.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/ZStream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

using namespace vost;

namespace {

constexpr u32 kDataSize = 4u << 20;

const std::vector<u8>& Data() {
  static const std::vector<u8> data = [] {
    static const char* const kWords[] = {"node ", "value = 12;\r\n",        "template ", "{ ",
                                         "}; ",   "colour 1 0.5 0.25;\r\n", "\t",        "name \"door_07\";\r\n"};
    std::string text;
    u32 state = 12345;
    while (text.size() < kDataSize) {
      state = state * 1664525u + 1013904223u;
      text += kWords[(state >> 16) % 8];
      if ((state >> 8) % 16 == 0) text += std::to_string(state % 100000);
    }
    text.resize(kDataSize);
    return std::vector<u8>(text.begin(), text.end());
  }();
  return data;
}

/// zlib's level-1 stream of the data, made once.
const std::vector<u8>& Compressed() {
  static const std::vector<u8> compressed = [] {
    CMemoryStream out;
    CZStream stream(&out, true, 0, 0);
    stream.Write(Data().data(), kDataSize);
    stream.Close();
    return std::vector<u8>(out.GetData(), out.GetData() + out.GetLength());
  }();
  return compressed;
}

}  // namespace

static void BM_ZStreamWrite(benchmark::State& state) {
  const std::vector<u8>& data = Data();
  for (auto _ : state) {
    CMemoryStream out;
    CZStream stream(&out, true, 0, 0);
    stream.Write(data.data(), kDataSize);
    stream.Close();
    benchmark::DoNotOptimize(out.GetData());
  }
  state.SetBytesProcessed(state.iterations() * kDataSize);
}
BENCHMARK(BM_ZStreamWrite)->Unit(benchmark::kMillisecond);

static void BM_ZStreamWriteBuffered(benchmark::State& state) {
  const std::vector<u8>& data = Data();
  for (auto _ : state) {
    CMemoryStream out;
    CZStream stream(&out, true, 4096, 4096);
    stream.Write(data.data(), kDataSize);
    stream.Close();
    benchmark::DoNotOptimize(out.GetData());
  }
  state.SetBytesProcessed(state.iterations() * kDataSize);
}
BENCHMARK(BM_ZStreamWriteBuffered)->Unit(benchmark::kMillisecond);

// The reference: deflate at level 1 into a growing buffer, 4096 bytes of
// output at a time, as the stream hands its output on.
static void BM_ZlibDeflate(benchmark::State& state) {
  const std::vector<u8>& data = Data();
  for (auto _ : state) {
    std::vector<u8> out;
    z_stream z{};
    deflateInit(&z, 1);
    z.next_in = const_cast<u8*>(data.data());
    z.avail_in = kDataSize;
    u8 chunk[4096];
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      ret = deflate(&z, Z_FINISH);
      out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    deflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kDataSize);
}
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);

static void BM_ZStreamRead(benchmark::State& state) {
  const std::vector<u8>& compressed = Compressed();
  for (auto _ : state) {
    CStream source(const_cast<u8*>(compressed.data()), static_cast<u32>(compressed.size()), false);
    CZStream stream(&source, false, 0, 0);
    CMemoryStream out;
    out.ReadFrom(&stream);
    benchmark::DoNotOptimize(out.GetData());
  }
  state.SetBytesProcessed(state.iterations() * kDataSize);
}
BENCHMARK(BM_ZStreamRead)->Unit(benchmark::kMillisecond);

// The reference: inflate the same zlib stream into a buffer of the known size.
static void BM_ZlibInflate(benchmark::State& state) {
  const std::vector<u8>& compressed = Compressed();
  for (auto _ : state) {
    std::vector<u8> out(kDataSize);
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<u8*>(compressed.data()) + CZStream::kHeaderSize;
    z.avail_in = static_cast<uInt>(compressed.size() - CZStream::kHeaderSize);
    z.next_out = out.data();
    z.avail_out = kDataSize;
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kDataSize);
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_ZStreamWrite, BM_ZlibDeflate, 0.9);
VOST_BENCH_RATIO(BM_ZStreamWriteBuffered, BM_ZlibDeflate, 0.9);
VOST_BENCH_RATIO(BM_ZStreamRead, BM_ZlibInflate, 0.9);
