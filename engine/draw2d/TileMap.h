#pragma once

// CTileMap: tiles by name, and the plates that filled the map. The game's
// initialisation makes one shared map (keeping its plates) and hands it to the
// engine application (CEngineGameApp::SetPlateRegistry) and to every 2D
// drawer; "plate" nodes fill it. Each texture atlas owns a map of its own,
// which keeps no plates.
//
// Names compare without letter case ("A" to "Z" only). The map has 64 buckets
// (TStdHashString<6>); FindTile hashes the C string it is given directly, so
// an empty C string looks in bucket 20, while a tile added under an empty name
// sits in bucket 0 and cannot be found. The first tile of a name wins.
//
// Holds a count on every tile and on every listed plate; the plate list is
// released first when the map goes, then the tiles. Counted; main thread only.

#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDrawPlate;
class CPlateTile;

class CTileMap : public CRefObject {
 public:
  using Map = TMap<String, TSmartPtr<CPlateTile>, TStdHashString<6>, TStdAllocator<256, 64>, TCaseBlindCompare<String>>;
  static constexpr u32 kBucketCount = Map::kBucketCount;

  /// An empty map; `keepPlates` makes AddPlate list the plates.
  explicit CTileMap(bool keepPlates = true);
  CTileMap(const CTileMap&) = delete;
  CTileMap& operator=(const CTileMap&) = delete;
  /// Releases the plate list, then the tiles.
  ~CTileMap() override;

  /// Adds `tile` (counted) under a copy of `name`. False when the name is
  /// already present (letter case aside), for a null tile, and when the
  /// store cannot grow; the caller then still owns the tile.
  bool AddTile(const String& name, CPlateTile* tile);
  /// The tile of `name` (letter case aside), not counted; null when there is
  /// none or `name` is null.
  CPlateTile* FindTile(const char* name) const;
  u32 GetTileCount() const { return m_Map.GetCount(); }
  /// Makes room for `count` tiles in all, so that adding a plate's tiles
  /// grows the store once; false (nothing changed) when it cannot grow.
  bool Reserve(u32 count) { return m_Map.Reserve(count); }

  /// Lists `plate` (counted) when the map keeps plates; nothing otherwise.
  void AddPlate(CDrawPlate* plate);
  bool KeepsPlates() const { return m_bKeepPlates; }
  u32 GetPlateCount() const { return m_aPlates.GetCount(); }
  CDrawPlate* GetPlate(u32 index) const;

  /// The bucket FindTile looks in for the C string `name`.
  static u32 GetBucket(const char* name);
  /// The bucket AddTile puts `name` in (0 for the empty string).
  static u32 GetBucket(const String& name) { return Map::GetBucket(name); }

 private:
  /// GetBucket of the C string, and its length.
  static u32 GetBucket(const char* name, i32& length);

  TArray<TSmartPtr<CDrawPlate>> m_aPlates;
  Map m_Map;
  bool m_bKeepPlates;
};

}  // namespace vost
