/*
 * Exports one node as a source file: names are derived from the node's name, the class text is
 * built in memory, and the finished bytes replace the file in a single call. The URL entry point
 * only resolves the node and hands it on, so both ways in share one path. Text runs from the text
 * writer through the chunk writer into the memory stream, and that order is unwound before the
 * content is used.
 */
#include "app/NodeDefinitionExport.h"

#include "app/NodeClassExporter.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/TextWriter.h"

namespace vost {

SNodeDefinitionNames MakeNodeDefinitionNames(const String& name, const char* className) {
  SNodeDefinitionNames names;
  names.m_sFileName = String("DBNODE_") + name + ".txt";
  names.m_sClassName = (className && *className) ? String(className) : String("CDB_") + name;
  // Takes at most four characters: "LIGHTS" gives "LIGH", while "FX" stays "FX".
  names.m_sSerialId = String(name.GetCStr(), name.GetLength() < 4 ? name.GetLength() : 4);
  names.m_sKindName = String("dbdef_") + name;
  return names;
}

bool ExportNodeDefinition(const CDBNodePtr& root, const char* url, const char* className, IFileSystem* output,
                          ILog* log) {
  const CDBNodePtr node = root.ResolveString(String(url));
  if (node.IsNull()) {
    if (log) log->Log("Failed to export db-node, invalid url.\r\n");
    return false;
  }
  return WriteNodeDefinition(node, className, output, log);
}

bool WriteNodeDefinition(const CDBNodePtr& node, const char* className, IFileSystem* output, ILog* log) {
  const SNodeDefinitionNames names = MakeNodeDefinitionNames(node.GetName(), className);
  // Built in memory and put in place whole: a failed export leaves the file
  // that was there.
  CMemoryStream content;
  CChunkWriter writer;
  writer.Attach(&content);
  {
    // The inner scope destroys the text writer before the chunk writer beneath it is ended.
    CTextWriter text(&writer, false);
    WriteClassDeclaration(text, node, names.m_sClassName.GetCStr());
    WriteClassImplementation(text, node, names.m_sClassName.GetCStr(), names.m_sSerialId.GetCStr(),
                             names.m_sKindName.GetCStr());
  }
  writer.End();
  // A null output takes the same path as a refused replace.
  if (!output || !output->DeviceReplace(names.m_sFileName.GetCStr(), content.GetData(), content.GetLength())) {
    if (log) log->Log("Failed to create file '%s'.\r\n", names.m_sFileName.GetCStr());
    return false;
  }
  return true;
}

}  // namespace vost
