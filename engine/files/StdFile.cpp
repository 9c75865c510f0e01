#include "files/StdFile.h"

#include <unistd.h>

namespace vost {

namespace {

/// Flushes (down to the device when `written`) and closes `stream`'s handle,
/// leaving the stream without one. True when every step succeeded.
bool CloseHandle(CStdFileStream& stream, bool written) {
  FILE* handle = stream.GetHandle();
  if (!handle) return true;
  stream.Attach(nullptr, false, false);
  bool ok = std::fflush(handle) == 0;
  if (written && ::fsync(fileno(handle)) != 0) ok = false;
  return std::fclose(handle) == 0 && ok;
}

}  // namespace

CStdFile::CStdFile(FILE* handle, bool canRead, bool canWrite) { m_Stream.Attach(handle, canRead, canWrite); }

CStdFile::~CStdFile() { CloseHandle(m_Stream, false); }

bool CStdFile::Close() { return CloseHandle(m_Stream, m_Stream.CanWrite()); }

CStdZFile::CStdZFile(FILE* handle, bool write) : m_ZStream(nullptr, write, 0, 0) {
  m_Stream.Attach(handle, !write, write);
  m_ZStream.Open(&m_Stream, write, kBufferSize, kBufferSize);
}

CStdZFile::~CStdZFile() {
  // The buffered data goes into the file, and the header gets its sizes,
  // before the handle closes.
  m_ZStream.Close();
  CloseHandle(m_Stream, false);
}

bool CStdZFile::Close() {
  const bool written = m_Stream.CanWrite();
  const bool compressed = m_ZStream.Close();
  return CloseHandle(m_Stream, written) && compressed;
}

}  // namespace vost
