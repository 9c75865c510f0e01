/*
 * Ties the "CORE" tag to a body of zero bytes; both overrides ignore their stream and cannot fail.
 */
#include "files/CollisionResource.h"

namespace vost {

VOST_DEFINE_RTTI(CCollisionResource, "CCollisionResource", CSerializable);
VOST_DEFINE_CLASS_RECORD(CCollisionResource, "CORE", nullptr);

bool CCollisionResource::Read(CChunkReader&) { return true; }

bool CCollisionResource::Write(CChunkWriter&) const { return true; }

}  // namespace vost
