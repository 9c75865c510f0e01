/*
 * Registers the type and class records of the six array kinds and supplies the stored form of one
 * element of each type. TVariantArray's ReadElements and WriteElements call the overload for their
 * element type once per element and stop at the first false. Numbers and vectors go straight to
 * the reader or writer, while both string types share one pair of templates that move a whole
 * fixed-size record at a time.
 */
#include "foundation/VariantArray.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CVArrayI32, "CVArrayI32", TVariantArray<i32>);
VOST_DEFINE_CLASS_RECORD(CVArrayI32, "INTA", "int_array");
VOST_DEFINE_RTTI(CVArrayUI32, "CVArrayUI32", TVariantArray<u32>);
VOST_DEFINE_CLASS_RECORD(CVArrayUI32, "UINA", "uint_array");
VOST_DEFINE_RTTI(CVArrayReal, "CVArrayReal", TVariantArray<float>);
VOST_DEFINE_CLASS_RECORD(CVArrayReal, "REAA", "real_array");
VOST_DEFINE_RTTI(CVArrayVec3, "CVArrayVec3", TVariantArray<Vec3>);
VOST_DEFINE_CLASS_RECORD(CVArrayVec3, "VC3A", "vec3_array");
VOST_DEFINE_RTTI(CVArrayString, "CVArrayString", TVariantArray<String>);
VOST_DEFINE_CLASS_RECORD(CVArrayString, "STRA", "string_array");
VOST_DEFINE_RTTI(CVArrayStringW, "CVArrayStringW", TVariantArray<StringW>);
VOST_DEFINE_CLASS_RECORD(CVArrayStringW, "STWA", "stringw_array");

namespace detail {

namespace {

// A string record: {i32 allocation, u32 length | slim-fit bit, 32 units}.
constexpr i32 kInlineAllocation = 32;
// The two leading 4-byte fields. With 32 units behind them a String record takes 8 + 32 = 40 bytes
// and a StringW record 8 + 64 = 72. These must equal the sizes in VariantArray.h, because
// ReadElements divides the bytes left by them to limit its reservation.
constexpr u32 kRecordHeader = 8;

template <typename S>
bool ReadStringRecord(CChunkReader& reader, S& text) {
  using Unit = typename S::Unit;
  u8 record[kRecordHeader + 32 * sizeof(Unit)];
  if (!reader.Read(record, sizeof record)) return false;
  i32 allocation;
  std::memcpy(&allocation, record, 4);
  // A larger allocation describes text in a heap block that the record does
  // not contain; its data field would be an address.
  if (allocation < 0 || allocation > kInlineAllocation) return false;
  // Copied out because the byte buffer is not guaranteed to be aligned for wider units.
  Unit units[32];
  std::memcpy(units, record + kRecordHeader, sizeof units);
  // The stored length is not consulted: the scan ends at the first zero or after 31 units, so it
  // stays inside the array whatever the record holds.
  i32 length = 0;
  while (length < kStringRecordText && units[length] != 0) ++length;
  text.Assign(units, length);
  return true;
}

template <typename S>
bool WriteStringRecord(CChunkWriter& writer, const S& text) {
  using Unit = typename S::Unit;
  // Zeroed first, since the whole record is written: the units after the text must be zero for the
  // reader to find its end. A 40-unit text is stored with length 31, and its last unit stays zero.
  u8 record[kRecordHeader + 32 * sizeof(Unit)] = {};
  const u32 length = static_cast<u32>(text.GetLength() < kStringRecordText ? text.GetLength() : kStringRecordText);
  std::memcpy(record, &kInlineAllocation, 4);
  std::memcpy(record + 4, &length, 4);
  std::memcpy(record + kRecordHeader, text.GetCStr(), length * sizeof(Unit));
  return writer.Write(record, sizeof record);
}

}  // namespace

bool ReadArrayElement(CChunkReader& reader, i32& element) { return reader.Read(&element, 4); }
bool WriteArrayElement(CChunkWriter& writer, const i32& element) { return writer.Write(&element, 4); }

bool ReadArrayElement(CChunkReader& reader, u32& element) { return reader.ReadU32(element); }
bool WriteArrayElement(CChunkWriter& writer, const u32& element) { return writer.WriteU32(element); }

bool ReadArrayElement(CChunkReader& reader, float& element) { return reader.ReadReal(element); }
bool WriteArrayElement(CChunkWriter& writer, const float& element) { return writer.WriteReal(element); }

bool ReadArrayElement(CChunkReader& reader, Vec3& element) { return reader.ReadVec3(element); }
bool WriteArrayElement(CChunkWriter& writer, const Vec3& element) { return writer.WriteVec3(element); }

bool ReadArrayElement(CChunkReader& reader, String& element) { return ReadStringRecord(reader, element); }
bool WriteArrayElement(CChunkWriter& writer, const String& element) { return WriteStringRecord(writer, element); }

bool ReadArrayElement(CChunkReader& reader, StringW& element) { return ReadStringRecord(reader, element); }
bool WriteArrayElement(CChunkWriter& writer, const StringW& element) { return WriteStringRecord(writer, element); }

}  // namespace detail

}  // namespace vost
