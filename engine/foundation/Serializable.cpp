#include "foundation/Serializable.h"

namespace vost {

VOST_DEFINE_RTTI(CSerializable, "CSerializable", IObject);
VOST_DEFINE_CLASS_RECORD(CSerializable, "BASE", nullptr);

VOST_DEFINE_RTTI(CAutoSerializable, "CAutoSerializable", CSerializable);

bool CSerializable::Read(CChunkReader&) { return true; }

bool CSerializable::Write(CChunkWriter&) const { return true; }

}  // namespace vost
