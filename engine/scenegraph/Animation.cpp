/*
 * Registers the base controller under its tag; reading and writing succeed without touching the
 * stream.
 */
#include "scenegraph/Animation.h"

namespace vost {

VOST_DEFINE_RTTI(CAnimation, "CAnimation", CSerializable);
VOST_DEFINE_CLASS_RECORD(CAnimation, "ANIM", nullptr);

bool CAnimation::Read(CChunkReader&) { return true; }

bool CAnimation::Write(CChunkWriter&) const { return true; }

}  // namespace vost
