// CDBManager: the "node templates" text, one template declaration per game
// kind with the parameters a new node of that kind starts with. It is a
// database text source, so the game's kinds can be seen and used from text.

#include "database/DBManager.h"

#include "database/DBTextOut.h"
#include "foundation/ChunkWriter.h"
#include "foundation/FileSystem.h"
#include "foundation/MemoryStream.h"
#include "foundation/TextWriter.h"

namespace vost {

namespace {

/// One declaration; nothing for a kind that makes no node or has no name.
void WriteTemplate(CDBTextOut& out, const CClassRecord& record) {
  if (!record.m_pszKindName) return;
  TSmartPtr<CSerializable> object(record.Create());
  const CDBNode* node = KindCast<CDBNode>(object.Get());
  if (!node) return;

  // The tag's characters in reading order (first character in the lowest
  // byte); a zero byte ends them.
  const char tag[5] = {static_cast<char>(record.m_uTag), static_cast<char>(record.m_uTag >> 8),
                       static_cast<char>(record.m_uTag >> 16), static_cast<char>(record.m_uTag >> 24), 0};
  out.EndLine();
  out.Put("\ttemplate ");
  out.Put(record.m_pszKindName);
  out.Put(" = \"");
  out.PutEscaped(tag);
  out.PutChar('"');
  out.EndLine();
  out.Put("\t{");
  out.EndLine();
  out.PutParameters(*node, 0, "\t\t", ";");
  out.Put("\t}");
  out.EndLine();
}

}  // namespace

bool CDBManager::WriteTemplateHeader(const char* path) {
  if (!path || !m_pExportFileSystem) return false;

  // Gathered first: making the objects must not run inside the registry walk.
  TArray<const CClassRecord*> kinds;
  m_Registry.ForEachByTag([&kinds](const CClassRecord* record) {
    if (record->m_uRegistryId == kGameRegistryId) kinds.Append(record);
  });

  // Built in memory and put in place whole: a failed export leaves the file
  // that was there.
  CMemoryStream content;
  CChunkWriter writer;
  writer.Attach(&content);
  {
    CTextWriter text(&writer, false);
    CDBTextOut out(text);
    out.Put("node templates");
    out.EndLine();
    out.Put("{");
    out.EndLine();
    for (const CClassRecord* record : kinds) WriteTemplate(out, *record);
    out.Put("}");
    out.EndLine();
  }
  writer.End();
  return m_pExportFileSystem->DeviceReplace(path, content.GetData(), content.GetLength());
}

}  // namespace vost
