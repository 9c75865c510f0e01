/*
 * Gives the "#RES" tag a body of zero bytes: neither override uses its stream or can fail.
 */
#include "files/DummyResource.h"

namespace vost {

VOST_DEFINE_RTTI(CDummyResource, "CDummyResource", CSerializable);
VOST_DEFINE_CLASS_RECORD(CDummyResource, "#RES", nullptr);

bool CDummyResource::Read(CChunkReader&) { return true; }

bool CDummyResource::Write(CChunkWriter&) const { return true; }

}  // namespace vost
