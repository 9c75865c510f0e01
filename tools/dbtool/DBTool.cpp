#include "DBTool.h"

#include "database/DBTemplate.h"
#include "database/DBURL.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/TextWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vost::tools {

namespace fs = std::filesystem;

namespace {

/// What the parser prints ahead of an error's text.
constexpr const char* kErrorMark = " error DBCONSOLE: ";

/// Each text the parser prints ends in "\r\n"; the console wants "\n". The
/// text goes out in runs between the dropped carriage returns.
void PrintToStderr(const char* text) {
  const char* run = text;
  for (const char* c = text; *c; ++c) {
    if (*c == '\r' && c[1] == '\n') {
      std::fwrite(run, 1, static_cast<size_t>(c - run), stderr);
      run = c + 1;
    }
  }
  std::fputs(run, stderr);
}

void CountSubtree(const CDBNode* node, u32& nodes, u32& parameters) {
  if (!node) return;
  ++nodes;
  parameters += node->Count();
  for (u32 i = 0; i < node->ChildCount(); ++i) CountSubtree(node->ChildAt(i), nodes, parameters);
}

}  // namespace

// --- The watched device ------------------------------------------------------------

TSmartPtr<IFile> CDBTool::CWatchedFileSystem::Note(TSmartPtr<IFile> file, const char* path) {
  if (!file) m_Missing.push_back(path ? path : "");
  return file;
}

TSmartPtr<IFile> CDBTool::CWatchedFileSystem::Open(const char* path, bool compressed) {
  return Note(m_Device.Open(path, compressed), path);
}

TSmartPtr<IFile> CDBTool::CWatchedFileSystem::OpenDB(const char* path) { return Note(m_Device.OpenDB(path), path); }

std::vector<std::string> CDBTool::CWatchedFileSystem::TakeMissing() {
  std::vector<std::string> missing;
  missing.swap(m_Missing);
  return missing;
}

// --- The tool ---------------------------------------------------------------------------

CDBTool::CDBTool() : m_Reader(".", "."), m_Writer(".", "."), m_Watched(m_Reader) {
  m_Writer.SetRootKind(CFileDevice::kRootDocuments);
  m_Listener.Bind(this, &CDBTool::OnText);
  m_Database.SetFileSystem(&m_Watched);
  m_Database.SetTextListener(&m_Listener);
}

CDBTool::~CDBTool() = default;

std::string CDBTool::ToDevicePath(const std::string& path, bool file) {
  fs::path result(path);
  if (result.is_absolute()) {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    if (!error) result = result.lexically_relative(here);
  }
  const std::string text = result.generic_string();
  if (text.empty()) return std::string(".");
  // A file's imports are resolved against its folder, and one without a
  // folder would have its imports ignored.
  if (file && text.find('/') == std::string::npos) return "./" + text;
  return text;
}

void CDBTool::OnText(const String& text, CContext*) {
  if (std::strstr(text.GetCStr(), kErrorMark)) ++m_uErrors;
  PrintToStderr(text.GetCStr());
}

bool CDBTool::Load(const std::vector<std::string>& inputs) {
  const u32 errorsBefore = m_uErrors;
  bool ok = true;
  for (const std::string& input : inputs) ok = LoadInput(input) && ok;
  for (const std::string& missing : m_Watched.TakeMissing()) {
    std::fprintf(stderr, "dbtool: cannot open '%s' (named in an import)\n", missing.c_str());
    ok = false;
  }
  return ok && m_uErrors == errorsBefore;
}

bool CDBTool::LoadInput(const std::string& input) {
  std::error_code error;
  const fs::file_status status = fs::status(input, error);
  if (fs::is_directory(status)) return LoadFolder(input);
  if (!fs::is_regular_file(status)) {
    std::fprintf(stderr, "dbtool: no such file or folder '%s'\n", input.c_str());
    return false;
  }
  const std::string path = ToDevicePath(input, true);
  if (!m_Database.LoadFile(path.c_str(), m_Database.GetRoot())) {
    std::fprintf(stderr, "dbtool: '%s' is not a compiled database file\n", input.c_str());
    return false;
  }
  return true;
}

bool CDBTool::LoadFolder(const std::string& folder) {
  std::string path = ToDevicePath(folder, false);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Without sources the database would look for compiled files named after
  // the folder instead; a folder given to the tool is a source folder.
  TArray<String> sources;
  if (m_Reader.FindFiles((path + "/*.hxx").c_str(), sources) == 0) {
    std::fprintf(stderr, "dbtool: no *.hxx sources in '%s'\n", folder.c_str());
    return false;
  }
  return m_Database.LoadDatabase(path.c_str());
}

u32 CDBTool::GetNodeCount() const {
  u32 nodes = 0;
  u32 parameters = 0;
  CountSubtree(m_Database.GetRootNode(), nodes, parameters);
  return nodes;
}

u32 CDBTool::GetParameterCount() const {
  u32 nodes = 0;
  u32 parameters = 0;
  CountSubtree(m_Database.GetRootNode(), nodes, parameters);
  return parameters;
}

// --- Output ---------------------------------------------------------------------------------

template <typename Write>
bool CDBTool::WriteFile(const std::string& path, bool compressed, Write write) {
  const std::string devicePath = ToDevicePath(path, true);
  const std::string temporary = devicePath + ".tmp";
  bool ok = false;
  {
    // ".qvc" in the name is what makes the device compress.
    TSmartPtr<IFile> file =
        compressed ? m_Writer.DeviceOpenDBWrite(temporary.c_str()) : m_Writer.DeviceOpenWrite(temporary.c_str());
    if (!file) {
      std::fprintf(stderr, "dbtool: cannot write '%s'\n", (path + ".tmp").c_str());
      return false;
    }
    ok = write(file->GetStream());
    ok = file->Close() && ok;
  }
  if (ok) ok = m_Writer.DeviceRename(temporary.c_str(), devicePath.c_str());
  if (!ok) {
    m_Writer.DeviceRemove(temporary.c_str());
    std::fprintf(stderr, "dbtool: writing '%s' failed\n", path.c_str());
  }
  return ok;
}

bool CDBTool::WriteCompiled(const std::string& path) {
  if (!CheckStorable(m_Database.GetRootNode())) {
    std::fprintf(stderr, "dbtool: '%s' not written: a compiled file cannot carry templates or their instances\n",
                 path.c_str());
    return false;
  }
  return WriteFile(path, CFileSystem::IsCompressedDBPath(path.c_str()),
                   [this](IStream* stream) { return m_Database.WriteNode(stream, m_Database.GetRoot()); });
}

bool CDBTool::CheckStorable(CDBNode* node) {
  if (!node) return true;
  // A template and its instances are stored under the template's own tag, a
  // kind that exists only while the text that declared it is read; a
  // database reading the file skips them with everything below them.
  const char* what = KindCast<CDBTemplate>(node)           ? "a template"
                     : KindCast<CDBTemplateInstance>(node) ? "an instance of a template"
                                                           : nullptr;
  if (what) {
    CDBURL url;
    const String name = url.SetFromNode(CDBNodePtr(node)) ? url.ToString() : node->GetName();
    std::fprintf(stderr, "dbtool: '%s' is %s\n", name.GetCStr(), what);
    return false;
  }
  bool ok = true;
  for (u32 i = 0; i < node->ChildCount(); ++i) ok = CheckStorable(node->ChildAt(i)) && ok;
  return ok;
}

bool CDBTool::WriteBytes(const std::string& path, const std::string& bytes) {
  return WriteFile(path, false, [&bytes](IStream* stream) {
    return bytes.empty() || stream->WriteAll(bytes.data(), static_cast<u32>(bytes.size()));
  });
}

std::string CDBTool::ExportText(CDBManager& database) {
  CMemoryStream stream;
  CChunkWriter writer;
  writer.Attach(&stream);
  {
    CTextWriter text(&writer, false);
    database.ExportText(database.GetRoot(), &text, true, false);
  }
  writer.End();
  return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetLength());
}

}  // namespace vost::tools
