#pragma once

// The export behind the engine console's "dbdef" command: the node a URL
// names becomes the source file "DBNODE_<name>.txt" holding a node class of
// its own (class "CDB_<name>" unless the caller names one, serialisation tag
// the first four characters of the name, kind name "dbdef_<name>"), written
// by the node class exporter.
//
// The file is created, or emptied, in the root of the output file system the
// caller gives (an output folder, never the read-only data tree). Failures
// are printed to the caller's log, which may be null; success prints
// nothing. Allocates the names and the open file. Main thread only.
//
// Internal to the app library: the engine console's "dbdef" command is its
// caller.

#include "database/DBNodePtr.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/String.h"

namespace vost {

/// The names one export uses for the node named `name`; an empty
/// `className` means "CDB_<name>".
struct SNodeDefinitionNames {
  String m_sFileName;
  String m_sClassName;
  String m_sSerialId;
  String m_sKindName;
};
SNodeDefinitionNames MakeNodeDefinitionNames(const String& name, const char* className);

/// Resolves `url` from `root` (a leading "/" starts at the root of its
/// database) and writes the node's class file through `output`. Prints
/// "Failed to export db-node, invalid url.\r\n" when the URL names no node
/// and "Failed to create file '<file name>'.\r\n" when the file cannot be
/// created. True when the file was written and closed.
bool ExportNodeDefinition(const CDBNodePtr& root, const char* url, const char* className, IFileSystem* output,
                          ILog* log);
/// The same for a node already resolved (not null): only the file can fail.
bool WriteNodeDefinition(const CDBNodePtr& node, const char* className, IFileSystem* output, ILog* log);

}  // namespace vost
