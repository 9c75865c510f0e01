#include "foundation/Object.h"

#include "foundation/Memory.h"

namespace vost {

const CRTTI IObject::ms_RTTI = {"vost::IObject", nullptr};

void* IObject::operator new(size_t size) {
  void* block = AllocObjectBlock(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void* IObject::operator new(size_t size, const std::nothrow_t&) noexcept { return AllocObjectBlock(size); }

void IObject::operator delete(void* block, size_t size) noexcept { FreeObjectBlock(block, size); }

}  // namespace vost
