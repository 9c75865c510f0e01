#include "DBTool.h"

#include "database/DBTemplate.h"
#include "database/DBURL.h"
#include "database/ObjectStream.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/TextWriter.h"

#include <cstdarg>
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

/// The node's URL from the root, or its name when it has none.
std::string PathOf(CDBNode* node) {
  CDBURL url;
  const String name = url.SetFromNode(CDBNodePtr(node)) ? url.ToString() : node->GetName();
  return name.GetCStr();
}

void CountSubtree(const CDBNode* node, u32& nodes, u32& parameters) {
  if (!node) return;
  ++nodes;
  parameters += node->Count();
  for (u32 i = 0; i < node->ChildCount(); ++i) CountSubtree(node->ChildAt(i), nodes, parameters);
}

}  // namespace

// --- The tool ---------------------------------------------------------------------------

CDBTool::CDBTool() : m_Reader(".", "."), m_Writer(".", ".") {
  m_Writer.SetRootKind(CFileDevice::kRootDocuments);
  m_Listener.Bind(this, &CDBTool::OnText);
  m_Database.SetFileSystem(&m_Reader);
  m_Database.SetTextListener(&m_Listener);
  m_Database.SetImportWatcher(this);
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

void CDBTool::Problem(const char* format, ...) {
  ++m_uErrors;
  std::fputs("dbtool: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

void CDBTool::OnImportFailed(const String& file, u32 line, const String& name, EProblem problem) {
  std::string where;
  if (!file.IsEmpty()) where = std::string(file.GetCStr()) + "(" + std::to_string(line) + "): ";
  const std::string text = name.GetCStr();
  const size_t bar = text.find('|');
  switch (problem) {
    case EProblem::kTextNotOpened:
      Problem("%scannot open '%s' (named in an import)", where.c_str(), text.c_str());
      break;
    case EProblem::kNoTargetNode:
      Problem("%sno node '%s' to import '%s' into", where.c_str(), text.substr(0, bar).c_str(),
              text.substr(bar + 1).c_str());
      break;
    case EProblem::kCompiledNotLoaded: {
      const std::string path = bar == std::string::npos ? text : text.substr(bar + 1);
      Problem("%s'%s' (named in an import) %s", where.c_str(), path.c_str(), WhyNotLoaded(path).c_str());
      break;
    }
    case EProblem::kTextHadErrors:
      // Each error was printed and counted where it is; this line says which
      // statement brought the file in (a source may import from anywhere).
      if (!where.empty())
        std::fprintf(stderr, "dbtool: %sthe errors above are in '%s' (named in an import)\n", where.c_str(),
                     text.c_str());
      break;
  }
}

std::string CDBTool::WhyNotLoaded(const std::string& path) {
  TSmartPtr<IFile> file = m_Reader.OpenDB(path.c_str());
  if (!file) return "cannot be opened";
  CMemoryStream bytes;
  bytes.ReadFrom(file->GetStream());
  bytes.Seek(0, IStream::kSeekStart);
  const bool compressed = CFileSystem::IsCompressedDBPath(path.c_str());
  CChunkReader reader;
  reader.SetRegistry(&m_Database.GetRegistry());
  reader.Begin(&bytes, false);
  if (bytes.GetLength() < 8 || reader.GetTag() != CDBManager::kFileTag) {
    return compressed ? "is not a compiled database file (no database header once inflated; the compressed data may "
                        "be damaged)"
                      : "is not a compiled database file (its first bytes are not a database header)";
  }
  if (reader.GetVersion() != CDBManager::kFileVersion) {
    char version[64];
    std::snprintf(version, sizeof version, "is a database file of version 0x%X; this tool reads 0x%X",
                  reader.GetVersion(), CDBManager::kFileVersion);
    return version;
  }
  const TSmartPtr<CSerializable> root(CObjectStream::ReadObject(&m_Database.GetRegistry(), reader));
  const char* condition = reader.GetFailedCondition();
  if (condition && std::strcmp(condition, CDBNode::kTooDeep) == 0) {
    return "is refused: its nodes nest deeper than 256 levels";
  }
  if (condition && std::strcmp(condition, CDBNode::kTooManyChildren) == 0) {
    return "is refused: a node holds more than 150000 children";
  }
  if (root && !KindCast<CDBNode>(root.Get())) return "is no database: its root is not a node";
  return "is damaged: its nodes are cut short or hold counts past their limits";
}

bool CDBTool::Load(const std::vector<std::string>& inputs) {
  const u32 errorsBefore = m_uErrors;
  for (const std::string& input : inputs) LoadInput(input);
  return m_uErrors == errorsBefore;
}

bool CDBTool::LoadInput(const std::string& input) {
  std::error_code error;
  const fs::file_status status = fs::status(input, error);
  if (fs::is_directory(status)) return LoadFolder(input);
  if (!fs::is_regular_file(status)) {
    Problem("no such file or folder '%s'", input.c_str());
    return false;
  }
  const std::string path = ToDevicePath(input, true);
  if (!m_Database.LoadFile(path.c_str(), m_Database.GetRoot())) {
    Problem("'%s' %s", input.c_str(), WhyNotLoaded(path).c_str());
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
    Problem("no *.hxx sources in '%s'", folder.c_str());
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
      Problem("cannot write '%s'", (path + ".tmp").c_str());
      return false;
    }
    ok = write(file->GetStream());
    ok = file->Close() && ok;
  }
  if (ok) ok = m_Writer.DeviceRename(temporary.c_str(), devicePath.c_str());
  if (!ok) {
    m_Writer.DeviceRemove(temporary.c_str());
    Problem("writing '%s' failed", path.c_str());
    return false;
  }
  // The new name reaches the disk only with its folder.
  const std::string folder = fs::path(devicePath).parent_path().generic_string();
  if (!m_Writer.DeviceSyncFolder(folder.c_str())) {
    Problem("'%s' was written, but its folder could not be synced", path.c_str());
    return false;
  }
  return true;
}

bool CDBTool::WriteCompiled(const std::string& path) {
  if (!CheckStorable(m_Database.GetRootNode(), 0)) return false;
  return WriteFile(path, CFileSystem::IsCompressedDBPath(path.c_str()),
                   [this](IStream* stream) { return m_Database.WriteNode(stream, m_Database.GetRoot()); });
}

bool CDBTool::CheckStorable(CDBNode* node, u32 depth) {
  if (!node) return true;
  // A template and its instances are stored under the template's own tag, a
  // kind that exists only while the text that declared it is read; a
  // database reading the file skips them with everything below them.
  const char* what = KindCast<CDBTemplate>(node)           ? "a template"
                     : KindCast<CDBTemplateInstance>(node) ? "an instance of a template"
                                                           : nullptr;
  bool ok = true;
  if (what) {
    Problem("'%s' is %s, which a compiled file cannot carry", PathOf(node).c_str(), what);
    ok = false;
  }
  // The limits a reader keeps to: past them it refuses the node, and with it
  // the whole file.
  if (node->Count() > CMetaData::kMaxStoredEntries) {
    Problem("'%s' has %u parameters; a compiled file holds at most %u a node", PathOf(node).c_str(), node->Count(),
            CMetaData::kMaxStoredEntries);
    ok = false;
  }
  u32 stored = 0;
  for (u32 i = 0; i < node->ChildCount(); ++i) stored += node->ChildAt(i)->IsSerializable() ? 1 : 0;
  if (stored > CDBNode::kMaxChildren) {
    Problem("'%s' has %u children; a compiled file holds at most %u a node", PathOf(node).c_str(), stored,
            CDBNode::kMaxChildren);
    ok = false;
  }
  if (depth > static_cast<u32>(CDBNode::kMaxRecursion)) {
    // Named once, at the first level past the limit.
    Problem("'%s' lies %u levels deep; a compiled file holds nodes at most %d levels deep", PathOf(node).c_str(), depth,
            CDBNode::kMaxRecursion);
    return false;
  }
  for (u32 i = 0; i < node->ChildCount(); ++i) ok = CheckStorable(node->ChildAt(i), depth + 1) && ok;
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
