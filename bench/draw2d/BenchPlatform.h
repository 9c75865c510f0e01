#pragma once

// The platform of the draw2d benchmarks: its file device reads the folder
// the benchmark names (a scratch folder for generated plates, the source
// tree's data folder for the font plates). One at a time, made by the
// benchmark that needs it.

#include "files/FileDevice.h"
#include "platform/Platform.h"

namespace vost::bench {

class CFolderPlatform : public CPlatform {
 public:
  explicit CFolderPlatform(const char* root) : m_Files(root, root) { SetInstance(this); }
  CFileSystem* GetFileDevice() override { return &m_Files; }

 private:
  CFileDevice m_Files;
};

}  // namespace vost::bench
