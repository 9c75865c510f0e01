#include "files/StdFile.h"

namespace vost {

CStdFile::CStdFile(FILE* handle, bool canRead, bool canWrite) { m_Stream.Attach(handle, canRead, canWrite); }

CStdFile::~CStdFile() {
  if (m_Stream.GetHandle()) std::fclose(m_Stream.GetHandle());
}

CStdZFile::CStdZFile(FILE* handle, bool write) : m_ZStream(nullptr, write, 0, 0) {
  m_Stream.Attach(handle, !write, write);
  m_ZStream.Open(&m_Stream, write, kBufferSize, kBufferSize);
}

CStdZFile::~CStdZFile() {
  // The buffered data goes into the file, and the header gets its sizes,
  // before the handle closes.
  m_ZStream.Close();
  if (m_Stream.GetHandle()) std::fclose(m_Stream.GetHandle());
}

}  // namespace vost
