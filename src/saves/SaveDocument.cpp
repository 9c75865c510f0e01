#include "saves/SaveDocument.h"

#include "database/DBManager.h"
#include "foundation/ChunkReader.h"

namespace vost {

bool CSaveDocument::Read(CChunkReader& reader, CDBManager* database) {
  m_spNode = database ? CDBNodePtr(database->ReadNodeUntrusted(reader.GetStream())) : CDBNodePtr();
  m_bLoaded = m_spNode.IsValid();
  return m_bLoaded;
}

}  // namespace vost
