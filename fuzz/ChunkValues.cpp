// Fuzz target: every typed read of the chunk reader, in an order the input
// chooses.
//
// Input: the stream itself. The first byte says whether the reader takes a
// chunk header; after that each step reads one operation byte off the stream
// and then that operation's value, so the input decides both what is read and
// the bytes it is read from. Beyond not crashing, it checks that a failed read
// leaves its target untouched (a string: untouched or empty), that the
// position never passes the end, and that nothing allocated is kept.

#include "common/FuzzCheck.h"
#include "foundation/ChunkReader.h"
#include "foundation/Memory.h"
#include "foundation/Stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

using namespace vost;
using vost::fuzz::Check;

namespace {

/// Reads a value of type T with `read`; a failed read must leave the value
/// as it was (filled with a marker byte beforehand).
template <typename T, typename F>
void ReadValue(F read) {
  T value;
  std::memset(static_cast<void*>(&value), 0xA5, sizeof value);
  T before;
  std::memcpy(static_cast<void*>(&before), static_cast<const void*>(&value), sizeof value);
  if (!read(value))
    Check(std::memcmp(static_cast<const void*>(&before), static_cast<const void*>(&value), sizeof value) == 0);
}

template <typename S>
void ReadText(CChunkReader& reader) {
  S text;
  if constexpr (std::is_same_v<S, String>)
    text = String("stale");
  else
    text = StringW(u"stale");
  // A string whose count is missing stays as it was; one whose count is too
  // large or whose characters are cut short becomes empty.
  if (!reader.ReadString(text)) Check(text.GetLength() == 0 || text.GetLength() == 5);
}

void Step(CChunkReader& reader, u8 op) {
  switch (op % 18) {
    case 0:
      ReadValue<u32>([&](u32& v) { return reader.ReadU32(v); });
      break;
    case 1:
      ReadValue<float>([&](float& v) { return reader.ReadReal(v); });
      break;
    case 2:
      ReadValue<Vec2>([&](Vec2& v) { return reader.ReadVec2(v); });
      break;
    case 3:
      ReadValue<Vec3>([&](Vec3& v) { return reader.ReadVec3(v); });
      break;
    case 4:
      ReadValue<Rect>([&](Rect& v) { return reader.ReadRect(v); });
      break;
    case 5:
      ReadValue<Color4>([&](Color4& v) { return reader.ReadColor4(v); });
      break;
    case 6:
      ReadValue<Matrix33>([&](Matrix33& v) { return reader.ReadMatrix33(v); });
      break;
    case 7:
      ReadValue<Matrix43>([&](Matrix43& v) { return reader.ReadMatrix43(v); });
      break;
    case 8:
      ReadValue<Fixed>([&](Fixed& v) { return reader.ReadFixed(v); });
      break;
    case 9:
      ReadValue<Vec2x>([&](Vec2x& v) { return reader.ReadVec2x(v); });
      break;
    case 10:
      ReadValue<Vec3x>([&](Vec3x& v) { return reader.ReadVec3x(v); });
      break;
    case 11:
      ReadValue<Matrix33x>([&](Matrix33x& v) { return reader.ReadMatrix33x(v); });
      break;
    case 12:
      ReadValue<Matrix43x>([&](Matrix43x& v) { return reader.ReadMatrix43x(v); });
      break;
    case 13:
      ReadText<String>(reader);
      break;
    case 14:
      ReadText<StringW>(reader);
      break;
    case 15: {
      // A skip as long as the next word says.
      u32 n = 0;
      if (reader.ReadU32(n)) reader.Skip(n);
      break;
    }
    case 16: {
      u8 raw[64];
      reader.Read(raw, op % sizeof raw);
      break;
    }
    default:
      ReadValue<u8>([&](u8& v) { return reader.Read(&v, 1); });
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const i64 blocks = GetLiveBlockCount();
  {
    CStream stream(const_cast<u8*>(data + 1), static_cast<u32>(size - 1), false);
    CChunkReader reader;
    reader.Begin(&stream, (data[0] & 1) != 0);
    u8 op;
    // Each step takes at least its operation byte, so the loop ends.
    while (reader.Read(&op, 1)) {
      Step(reader, op);
      Check(reader.Tell() <= reader.GetLength());
      Check(!reader.HasFailed());
    }
    Check(reader.IsEnd());
  }
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
