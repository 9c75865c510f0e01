#pragma once

// A file system of in-memory files, an output recorder and a database with a
// parser on them, for the parser tests.

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "foundation/FileSystem.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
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
  /// Compiled files are stored plain here, ".qvc" ones too.
  TSmartPtr<IFile> OpenDB(const char* path) override {
    openedDB.push_back(path);
    auto it = files.find(path);
    return it == files.end() ? TSmartPtr<IFile>() : TSmartPtr<IFile>(new CTextFile(it->second));
  }
  TSmartPtr<IFile> DeviceOpen(const char*) override { return TSmartPtr<IFile>(); }
  /// Lists `found`, whatever the pattern.
  u32 FindFiles(const char*, TArray<String>& list) override {
    for (const std::string& name : found) list.Append(String(name.c_str()));
    return list.GetCount();
  }
  String GetFilePath(const char* path) override { return String(path); }

  std::map<std::string, std::string> files;
  std::vector<std::string> found;
  std::vector<std::string> opened;
  std::vector<std::string> openedDB;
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

/// Collects what is logged into one text.
class CStringLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[8192];
    vsnprintf(buffer, sizeof buffer, format, args);
    text += buffer;
  }
  std::string text;
};

/// The node text export of `node`.
inline std::string ExportOf(const CDBNodePtr& node) {
  CStringLog log;
  node.GetDatabase()->ExportText(node, &log, true, false);
  return log.text;
}

/// A database reading from an in-memory file system, with a parser that
/// opens files through the database's file system, and its output.
struct ParserFixture {
  ParserFixture() : parser(&db), out(parser) { db.SetFileSystem(&fs); }

  /// Stores `node` as the compiled file `name`.
  void PutCompiled(const char* name, const CDBNodePtr& node) {
    CMemoryStream stream;
    ASSERT_TRUE(db.WriteNode(&stream, node));
    fs.files[name] = std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetLength());
  }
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

  CMemoryFileSystem fs;
  CDBManager db;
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
