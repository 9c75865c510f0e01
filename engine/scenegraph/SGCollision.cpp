/*
 * Carries a reference to one shared collision resource through reading, writing and copying, each
 * time after the common part of the object.
 */
#include "scenegraph/SGCollision.h"

#include "scenegraph/SGStream.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGCollision, "CSGCollision", CSGObject);
VOST_DEFINE_CLASS_RECORD(CSGCollision, "SGCO", nullptr);

bool CSGCollision::Read(CChunkReader& reader) {
  if (!CSGObject::Read(reader)) return false;
  sgstream::ReadObjectRef(reader, m_spCollision);
  return true;
}

bool CSGCollision::Write(CChunkWriter& writer) const {
  return CSGObject::Write(writer) && sgstream::WriteObjectRef(writer, m_spCollision.Get());
}

TSmartPtr<CSGObject> CSGCollision::CreateInstance() const {
  return TSmartPtr<CSGObject>(new (std::nothrow) CSGCollision());
}

void CSGCollision::CopyFrom(const CSGObject& source, bool deep) {
  CSGObject::CopyFrom(source, deep);
  // A source of another kind gives only its common part, and the resource already held here stays.
  if (const CSGCollision* holder = KindCast<CSGCollision>(&source)) m_spCollision = holder->m_spCollision;
}

}  // namespace vost
