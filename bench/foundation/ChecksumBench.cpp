// Hashing speed in MB/s: SHA-256 (save digests) and the engine's table
// checksum (save data), with zlib's CRC-32 beside the checksum for scale: the
// same kind of table loop, but zlib's works on several bytes at a time.
#include "BenchRatio.h"
#include "foundation/Checksum.h"
#include "foundation/Sha256.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace vost;

namespace {

std::vector<u8> Bytes(size_t n) {
  std::vector<u8> bytes(n);
  u32 state = 1;
  for (u8& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<u8>(state >> 16);
  }
  return bytes;
}

}  // namespace

static void BM_Sha256(benchmark::State& state) {
  const std::vector<u8> data = Bytes(static_cast<size_t>(state.range(0)));
  u8 digest[CSha256::kDigestSize];
  for (auto _ : state) {
    CSha256 sha;
    sha.Update(data.data(), data.size());
    sha.Final(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(64)->Arg(4096)->Arg(1 << 20);

static void BM_Checksum32(benchmark::State& state) {
  const std::vector<u8> data = Bytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Checksum32(data.data(), static_cast<u32>(data.size())));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Checksum32)->Arg(64)->Arg(4096)->Arg(1 << 20);

static void BM_ZlibCrc32(benchmark::State& state) {
  const std::vector<u8> data = Bytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Crc32(data.data(), static_cast<u32>(data.size())));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZlibCrc32)->Arg(64)->Arg(4096)->Arg(1 << 20);

VOST_BENCH_RATIO(BM_Checksum32, BM_ZlibCrc32, 0);
