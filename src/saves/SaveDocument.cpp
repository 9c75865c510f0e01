#include "saves/SaveDocument.h"

#include "database/DBManager.h"
#include "foundation/ChunkReader.h"

namespace vost {

bool CSaveDocument::Read(CChunkReader& reader, CDBManager* database) {
  bool cutShort = false;
  m_spNode = database ? CDBNodePtr(database->ReadNodeUntrusted(reader.GetStream(), &cutShort)) : CDBNodePtr();
  m_bLoaded = m_spNode.IsValid();
  // The children before a cut would read as the whole save, and the next
  // save would write what the cut lost out of both slots.
  if (cutShort) m_pszRefusal = "refused: its data ends inside the save: the rest is cut off";
  return m_bLoaded;
}

}  // namespace vost
