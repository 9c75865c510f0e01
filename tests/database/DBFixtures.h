#pragma once

// Byte builders for hand-made object records, a registry with the database's
// file identity, the node kinds and the basic value kinds, and a tree builder,
// for the property-bag, node and database tests.

#include "database/DBNode.h"
#include "database/DBNodeKinds.h"
#include "database/ObjectRegistry.h"
#include "database/ObjectStream.h"
#include "database/VariantFactory.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace vost::test {

using Bytes = std::vector<u8>;

inline Bytes Le32(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

/// An object record: tag, size, body.
inline Bytes Record(const char* tag, const Bytes& body) {
  const u32 code = u32(u8(tag[0])) | u32(u8(tag[1])) << 8 | u32(u8(tag[2])) << 16 | u32(u8(tag[3])) << 24;
  return Cat({Le32(code), Le32(u32(body.size())), body});
}

/// A counted string: u16 length + 1, the bytes, a zero.
inline Bytes Str(const std::string& text) {
  Bytes b = {u8(text.size() + 1), u8((text.size() + 1) >> 8)};
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}

/// A node body: name, an empty parameter block, the child count and the
/// given child records.
inline Bytes NodeBody(const std::string& name, u32 childCount, const Bytes& children = {}) {
  return Cat({Str(name), Le32(0), Le32(childCount), children});
}

/// A root holding "BEFORE", a chain of `depth` nested nodes, then "AFTER":
/// past the read limit, the chain must fail the whole read rather than drop
/// its deepest part and everything after it.
inline Bytes DeepChainRoot(u32 depth) {
  Bytes chain = Record("DBNO", NodeBody("leaf", 0));
  for (u32 i = 0; i < depth; ++i) chain = Record("DBNO", NodeBody("n", 1, chain));
  return Record(
      "DBNO",
      NodeBody("", 3, Cat({Record("DBNO", NodeBody("BEFORE", 0)), chain, Record("DBNO", NodeBody("AFTER", 0))})));
}

/// The database file header: its tag and version.
inline Bytes DatabaseHeader() { return Cat({Le32(0xDA7ABA5E), Le32(0x10000)}); }

/// Attaches `node` (a new plain node when null), named `name`, as the last
/// child of `parent` and returns it.
inline CDBNodePtr AddChild(const CDBNodePtr& parent, const char* name, CDBNode* node = nullptr) {
  CDBNodePtr child(node ? node : new CDBNode());
  child.GetNode()->SetName(name);
  parent.GetNode()->AttachChild(child);
  return child;
}

inline Bytes Contents(const CStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetLength()); }

struct DatabaseRegistry : CObjectRegistry {
  DatabaseRegistry() : CObjectRegistry(0xDA7ABA5E, 0x10000, 0x10000) {
    Insert(&CDBNode::ms_ClassRecord);
    Insert(&CDBGreaterNode::ms_ClassRecord);
    Insert(&CDBLesserNode::ms_ClassRecord);
    CVariantFactory::RegisterBasicTypes(*this);
  }
};

/// A headerless reader over a copy of `bytes`, with a registry attached.
struct ByteReader {
  ByteReader(CObjectRegistry& registry, Bytes b) : bytes(std::move(b)), stream(bytes.data(), u32(bytes.size()), false) {
    reader.SetRegistry(&registry);
    reader.Begin(&stream, true);
  }
  Bytes bytes;
  CStream stream;
  CChunkReader reader;
};

/// A headerless writer over a growing memory stream, with a registry attached.
struct ByteWriter {
  explicit ByteWriter(CObjectRegistry* registry) {
    writer.SetRegistry(registry);
    writer.Attach(&stream);
  }
  Bytes Written() const { return Contents(stream); }
  CMemoryStream stream;
  CChunkWriter writer;
};

}  // namespace vost::test
