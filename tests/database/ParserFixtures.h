#pragma once

// A file system of in-memory files, an output recorder and a database with a
// parser on them, for the parser tests.

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "foundation/FileSystem.h"
#include "foundation/Stream.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vost::test {

/// A read-only file over a copy of its bytes.
class CTextFile : public IFile {
 public:
  explicit CTextFile(std::string bytes) : m_bytes(std::move(bytes)), m_stream(m_bytes.data(), Size(), false) {}
  IStream* GetStream() override { return &m_stream; }
  u32 GetSize() override { return Size(); }

 private:
  u32 Size() const { return static_cast<u32>(m_bytes.size()); }
  std::string m_bytes;
  CStream m_stream;
};

/// Files by exact name; every Open is recorded.
class CMemoryFileSystem : public IFileSystem {
 public:
  TSmartPtr<IFile> Open(const char* path, bool) override {
    opened.push_back(path);
    auto it = files.find(path);
    return it == files.end() ? TSmartPtr<IFile>() : TSmartPtr<IFile>(new CTextFile(it->second));
  }
  TSmartPtr<IFile> OpenDB(const char* path) override { return Open(path, false); }
  TSmartPtr<IFile> DeviceOpen(const char*) override { return TSmartPtr<IFile>(); }
  u32 FindFiles(const char*, TArray<String>& list) override { return list.GetCount(); }
  String GetFilePath(const char* path) override { return String(path); }

  std::map<std::string, std::string> files;
  std::vector<std::string> opened;
};

/// Keeps every text the parser prints.
struct COutput {
  explicit COutput(CDBParser& parser) {
    listener.Bind(this, &COutput::OnText);
    parser.GetOutputEvent().Connect(listener);
  }
  void OnText(const String& text, CContext*) {
    texts.push_back(text.GetCStr());
    all += text.GetCStr();
  }
  std::string Take() {
    std::string result;
    result.swap(all);
    texts.clear();
    return result;
  }
  std::vector<std::string> texts;
  std::string all;
  TEventListener<String> listener;
};

/// A database with a parser, its file system and its output.
struct ParserFixture {
  ParserFixture() : parser(&db, &fs), out(parser) {}

  /// Parses `text` as the file `name`, from the root; returns what it printed.
  std::string Parse(const std::string& text, const char* name = "t.hxx") {
    fs.files[name] = text;
    parser.ImportList(String(name), 0);
    return out.Take();
  }
  /// Runs `line` as a command line; returns what it printed.
  std::string Line(const char* line) {
    parser.ParseLine(String(line));
    return out.Take();
  }
  CDBNodePtr Node(const char* url) const { return db.GetRoot().ResolveString(String(url)); }

  CDBManager db;
  CMemoryFileSystem fs;
  CDBParser parser;
  COutput out;
};

inline std::string ReadDataFile(const std::string& name) {
  std::ifstream in(std::string(VOST_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vost::test
