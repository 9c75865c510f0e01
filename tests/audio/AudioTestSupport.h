#pragma once

// What the audio tests share: OpenAL's null driver, files in memory, PSND
// files built byte by byte, the game's committed sounds, and a loopback
// output that is lost and comes back when the test says.

#include "audio/OpenALOutput.h"
#include "foundation/Clock.h"
#include "foundation/File.h"
#include "foundation/FileSystem.h"
#include "foundation/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace vost::test {

/// OpenAL reads its driver list once, at its first call: the tests play on
/// the null driver (which mixes in real time and outputs nothing) unless the
/// environment names another.
inline const bool kNullAudioDriver = [] {
  setenv("ALSOFT_DRIVERS", "null", 0);
  return true;
}();

using Bytes = std::vector<unsigned char>;

/// A loopback output whose loss and return the test decides: its device
/// reports itself lost while `connected` is false, and a device opens only
/// while `available` is set (and is connected).
class CScriptedLoopback : public COpenALLoopbackOutput {
 public:
  ALCdevice* OpenDevice() override {
    ++opens;
    if (!available) return nullptr;
    connected = true;
    return COpenALLoopbackOutput::OpenDevice();
  }
  bool IsConnected(ALCdevice*) override { return connected; }

  bool connected = true;
  bool available = true;
  int opens = 0;
};

/// Seconds that the test moves on.
class CSteppedClock : public IClock {
 public:
  double GetSeconds() override { return seconds; }
  double seconds = 0.0;
};

/// A read-only file holding a copy of its bytes.
class CBytesFile : public IFile {
 public:
  explicit CBytesFile(const Bytes& bytes) : m_Stream(static_cast<u32>(bytes.size()), false) {
    if (!bytes.empty()) m_Stream.Write(bytes.data(), static_cast<u32>(bytes.size()));
    m_Stream.Seek(0, IStream::kSeekStart);
  }
  IStream* GetStream() override { return &m_Stream; }
  u32 GetSize() override { return m_Stream.GetLength(); }

 private:
  CMemoryStream m_Stream;
};

/// Files by exact name; counts the opens.
class CMemoryFileSystem : public IFileSystem {
 public:
  TSmartPtr<IFile> Open(const char* path, bool) override {
    ++opens;
    auto it = files.find(path);
    return it == files.end() ? TSmartPtr<IFile>() : TSmartPtr<IFile>(new CBytesFile(it->second));
  }
  TSmartPtr<IFile> OpenDB(const char* path) override { return Open(path, false); }
  TSmartPtr<IFile> DeviceOpen(const char*) override { return TSmartPtr<IFile>(); }
  u32 FindFiles(const char*, TArray<String>& list) override { return list.GetCount(); }
  String GetFilePath(const char* path) override { return String(path); }

  std::map<std::string, Bytes> files;
  int opens = 0;
};

inline void PutU16(Bytes& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

inline void PutU32(Bytes& out, unsigned value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

/// A PSND file: magic, size, header length, then `header` (flag word, rate,
/// optional fields) and `data`.
inline Bytes MakePSND(const Bytes& header, const Bytes& data) {
  Bytes out = {'P', 'S', 'N', 'D'};
  PutU32(out, static_cast<unsigned>(2 + header.size() + data.size()));
  PutU16(out, static_cast<unsigned>(header.size()));
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

/// The header block of a flag word and a rate.
inline Bytes HeaderOf(unsigned flags, unsigned rate) {
  Bytes header;
  PutU16(header, flags);
  PutU16(header, rate);
  return header;
}

/// Little-endian 16-bit samples.
inline Bytes PCMBytes(const std::vector<short>& samples) {
  Bytes out;
  for (short s : samples) PutU16(out, static_cast<unsigned short>(s));
  return out;
}

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The committed sound `name` ("tone_1khz.psn"), as the game's data holds it.
inline Bytes GameSound(const std::string& name) {
  return ReadFileBytes(std::string(VOST_SOURCE_DIR) + "/data/archives/data/sounds/" + name);
}

}  // namespace vost::test
