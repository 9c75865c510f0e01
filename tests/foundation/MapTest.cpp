/*
 * Checks the hash map's hashing, chains, storage, copying and iteration through its public calls.
 * Entries sit in one array, and each bucket holds the index of its newest entry, from which a
 * lookup walks on to older ones. Removed entries go on a free list that later inserts draw on
 * before they take new ones. The comparison policy shapes the bucket as well as the key match, so
 * keys it calls equal meet in one chain. The helpers expose entry positions and force collisions,
 * while CCounted and the live block count show what is released.
 */
#include "foundation/Map.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vost;

namespace {

using IntMap = TMap<u32, int>;
// Compare comes after the allocator in TMap's parameters, so the allocator has to be named here as
// well.
template <typename Compare, typename Hash = TStdHash<8, String>>
using StrMap = TMap<String, int, Hash, TStdAllocator<256, 64>, Compare>;
using ExactMap = StrMap<TValueCompare<String>>;
using CaseMap = StrMap<TCaseBlindCompare<String>>;
using PathMap = StrMap<TPathCompare<String>>;

// Index of the live entry holding `key`, or kMapNoEntry.
template <typename M, typename K>
u32 IndexOf(const M& map, const K& key) {
  // GetUsed still counts removed entries, so IsFree is asked before the key is looked at. Keys are
  // matched with ==, not with the map's own Compare.
  for (u32 i = 0; i < map.GetUsed(); ++i) {
    if (!map.GetEntries()[i].IsFree() && map.GetEntries()[i].m_key == key) return i;
  }
  return kMapNoEntry;
}

// `count` distinct integer keys that share one bucket.
std::vector<u32> KeysInOneBucket(u32 count) {
  std::vector<u32> keys;
  const u32 bucket = IntMap::GetBucket(1);
  // The search asks the map for each bucket instead of assuming a formula. It starts at 1, so the
  // first key returned is 1 itself.
  for (u32 k = 1; keys.size() < count; ++k) {
    if (IntMap::GetBucket(k) == bucket) keys.push_back(k);
  }
  return keys;
}

// Reports its own destruction through a counter the caller owns, which therefore has to outlive
// the object.
struct CCounted : CRefObject {
  explicit CCounted(int* destroyed) : m_pDestroyed(destroyed) {}
  ~CCounted() override { ++*m_pDestroyed; }
  int* m_pDestroyed;
};

}  // namespace

// Expected buckets come from an independent Python model of the hash
// (h = h * 33 + c from 5381, c a signed byte, then the 6/12/18/24 fold).
TEST(MapHash, IntegerKeysUseTheFoldedKey) {
  // The shifted copies are combined by exclusive or and the low 8 bits kept. 64 gives 64 ^ (64 >>
  // 6) = 65; 0x100 has a zero low byte, but 0x100 >> 6 leaves 4.
  struct Case {
    u32 key, bucket;
  } cases[] = {
      // 0x4F4E4244 is the tag "DBNO" read in order
      {0x100, 4}, {64, 65}, {0, 0}, {0xFFFFFFFF, 255}, {0x4F4E4244, 53}, {0x12345678, 251},
  };
  for (const auto& c : cases) EXPECT_EQ((TStdHash<8, u32>::GetBucket<TValueCompare<u32>>(c.key)), c.bucket) << c.key;
  // -1 has the same bits as 0xFFFFFFFF, so it must reach the same bucket.
  EXPECT_EQ((TStdHash<8, int>::GetBucket<TValueCompare<int>>(-1)), 255u);
}

TEST(MapHash, StringKeysHashSignedBytesUnderEachPolicyAndFlavour) {
  // The 7 and 6 bit columns are not the 8 bit one cut down: "a" has 245, and 245 & 127 is 117, yet
  // the table holds 79. The last two rows differ only in case and slash, so they share 73 and 109
  // under the path policy.
  struct Case {
    const char* key;
    u32 exact8, case8, path8, exact7, path7, exact6, case6;
  } cases[] = {
      {"", 0, 0, 0, 0, 0, 0, 0},
      {"a", 245, 245, 245, 79, 79, 56, 56},
      {"Abc", 173, 149, 149, 59, 31, 38, 16},
      {"\xE9t\xE9", 27, 27, 27, 22, 22, 29, 29},  // 47 if the bytes were unsigned
      {"\xFF", 89, 89, 89, 117, 117, 31, 31},     // 85 if unsigned
      {"a\\b.png", 3, 3, 73, 2, 109, 3, 3},
      {"A/B.PNG", 132, 73, 73, 6, 109, 5, 11},
  };
  for (const auto& c : cases) {
    const String key(c.key);
    EXPECT_EQ(ExactMap::GetBucket(key), c.exact8) << c.key;
    EXPECT_EQ(CaseMap::GetBucket(key), c.case8) << c.key;
    EXPECT_EQ(PathMap::GetBucket(key), c.path8) << c.key;
    EXPECT_EQ((StrMap<TValueCompare<String>, TStdHashString<7>>::GetBucket(key)), c.exact7) << c.key;
    EXPECT_EQ((StrMap<TPathCompare<String>, TStdHashString<7>>::GetBucket(key)), c.path7) << c.key;
    EXPECT_EQ((StrMap<TValueCompare<String>, TStdHashString<6>>::GetBucket(key)), c.exact6) << c.key;
    EXPECT_EQ((StrMap<TCaseBlindCompare<String>, TStdHashString<6>>::GetBucket(key)), c.case6) << c.key;
  }
  // Wide keys hash their 16-bit units.
  EXPECT_EQ((TMap<StringW, int>::GetBucket(StringW(u"h\u00e9llo"))), 135u);
}

TEST(Map, StringFlavoursDecideWhichKeysAreEqual) {
  struct Case {
    const char *stored, *probe;
    bool exact, caseBlind, path;
  } cases[] = {
      {"abc", "abc", true, true, true},
      {"abc", "ABC", false, true, true},
      {"a\\b.png", "A/B.PNG", false, false, true},
      {"a/b.png", "a\\b.png", false, false, true},
      {"abc", "abcd", false, false, false},
      {"\xC9", "\xE9", false, false, false},  // only "A" to "Z" fold
  };
  for (const auto& c : cases) {
    ExactMap exact;
    CaseMap caseBlind;
    PathMap path;
    // The stored value 1 and the default 0 tell a hit from a miss. The lookups come before the
    // second inserts, which add the probe wherever it did not match.
    exact.Insert(c.stored, 1);
    caseBlind.Insert(c.stored, 1);
    path.Insert(c.stored, 1);
    EXPECT_EQ(exact.Find(c.probe, 0) == 1, c.exact) << c.stored << " / " << c.probe;
    EXPECT_EQ(caseBlind.Find(c.probe, 0) == 1, c.caseBlind) << c.stored << " / " << c.probe;
    EXPECT_EQ(path.Find(c.probe, 0) == 1, c.path) << c.stored << " / " << c.probe;
    // Insert refuses exactly the keys that Find matches.
    EXPECT_EQ(exact.Insert(c.probe, 2), !c.exact);
    EXPECT_EQ(caseBlind.Insert(c.probe, 2), !c.caseBlind);
    EXPECT_EQ(path.Insert(c.probe, 2), !c.path);
  }
}

TEST(Map, FindAndRemoveWithinOneChain) {
  // The fourth key is never inserted. It shares the bucket, so looking it up has to compare and
  // reject all three others.
  const std::vector<u32> keys = KeysInOneBucket(4);
  IntMap map;
  for (u32 i = 0; i < 3; ++i) ASSERT_TRUE(map.Insert(keys[i], static_cast<int>(i)));
  // Newest at the front of the chain.
  EXPECT_EQ(map.GetBucketHead(IntMap::GetBucket(keys[0])), IndexOf(map, keys[2]));

  int out = -1;
  EXPECT_FALSE(map.Find(keys[3], out));  // walks the whole chain
  EXPECT_EQ(out, -1);                    // untouched on a miss
  EXPECT_EQ(map.Find(12345, 7), 7);

  EXPECT_FALSE(map.Remove(keys[1], 99));  // key matches, value does not
  EXPECT_TRUE(map.Remove(keys[1], 1));    // middle of the chain
  EXPECT_EQ(map.Find(keys[0], -1), 0);
  EXPECT_EQ(map.Find(keys[2], -1), 2);
  EXPECT_TRUE(map.Remove(keys[0], 0));  // tail, the first inserted
  EXPECT_EQ(map.Find(keys[2], -1), 2);
  EXPECT_TRUE(map.Remove(keys[2], 2));  // head
  EXPECT_EQ(map.GetCount(), 0u);
  EXPECT_EQ(map.GetBucketHead(IntMap::GetBucket(keys[0])), kMapNoEntry);
  // Removing from a bucket that is already empty just returns false.
  EXPECT_FALSE(map.Remove(keys[2], 2));
}

TEST(Map, AddKeepsDuplicatesAndFindsTheNewestFirst) {
  CaseMap map;
  EXPECT_TRUE(map.Add("Kind", 1));
  EXPECT_TRUE(map.Add("KIND", 2));
  // Insert refuses a key already present, while Add puts another entry in front of the older one.
  // Removing the newer pair uncovers value 1 again.
  EXPECT_FALSE(map.Insert("kind", 3));
  EXPECT_EQ(map.GetCount(), 2u);
  EXPECT_EQ(map.Find("kind", 0), 2);
  EXPECT_TRUE(map.Remove("kind", 2));
  EXPECT_EQ(map.Find("kind", 0), 1);
}

TEST(Map, StoreGrowsTo256Then320AndReusesRemovedEntriesFirst) {
  IntMap map;
  EXPECT_EQ(map.GetAllocated(), 0u);
  map.Insert(0, 0);
  EXPECT_EQ(map.GetAllocated(), 256u);
  for (u32 k = 1; k < 256; ++k) map.Insert(k, static_cast<int>(k));
  EXPECT_EQ(map.GetAllocated(), 256u);
  // Key 256 is the 257th entry, one more than the store holds, so it grows by 64 to 320.
  map.Insert(256, 256);
  EXPECT_EQ(map.GetAllocated(), 320u);
  EXPECT_EQ(map.GetUsed(), 257u);

  // The positions are read before the removals, because IndexOf skips free entries.
  const u32 first = IndexOf(map, 10u), second = IndexOf(map, 200u);
  map.Remove(10, 10);
  map.Remove(200, 200);
  EXPECT_EQ(map.GetFreeHead(), second);
  map.Insert(1000, 1);
  map.Insert(1001, 2);
  EXPECT_EQ(IndexOf(map, 1000u), second);  // last removed, first reused
  EXPECT_EQ(IndexOf(map, 1001u), first);
  EXPECT_EQ(map.GetUsed(), 257u);
  EXPECT_EQ(map.GetFreeHead(), kMapNoEntry);
  for (u32 k = 0; k <= 256; ++k) {
    if (k == 10 || k == 200) continue;
    EXPECT_EQ(map.Find(k, -1), static_cast<int>(k));
  }
}

TEST(Map, ReserveGivesTheStoreUpFront) {
  IntMap map;
  ASSERT_TRUE(map.Reserve(256));
  EXPECT_EQ(map.GetAllocated(), 256u);
  // The 257th insert still grows by the usual step of 64 after a Reserve.
  for (u32 k = 0; k < 257; ++k) map.Insert(k, 0);
  EXPECT_EQ(map.GetAllocated(), 320u);
}

TEST(Map, CopyKeepsEntriesAndTheFreeList) {
  ExactMap source;
  for (int i = 0; i < 40; ++i) source.Insert(String(std::to_string(i).c_str()), i);
  source.Remove("7", 7);
  source.Remove("30", 30);

  ExactMap copy(source);
  ExactMap assigned;
  // The target already owns an entry, which assignment has to drop and not merge.
  assigned.Insert("old", 1);
  assigned = source;
  for (ExactMap* m : {&copy, &assigned}) {
    EXPECT_EQ(m->GetCount(), 38u);
    EXPECT_EQ(m->Find("39", -1), 39);
    EXPECT_EQ(m->Find("7", -1), -1);
    EXPECT_EQ(m->Find("old", -1), -1);
    EXPECT_EQ(m->GetFreeHead(), source.GetFreeHead());
  }
  // The next two inserts land on the same entries in the copies as in the source.
  for (const char* key : {"new1", "new2"}) {
    source.Insert(key, 0);
    copy.Insert(key, 0);
    assigned.Insert(key, 0);
    EXPECT_EQ(IndexOf(copy, String(key)), IndexOf(source, String(key)));
    EXPECT_EQ(IndexOf(assigned, String(key)), IndexOf(source, String(key)));
  }
  // 38 live entries plus two inserts into the two free ones: the array did not get longer.
  EXPECT_EQ(copy.GetUsed(), 40u);

  // Self-assignment leaves the map as it was.
  const ExactMap& self = copy;
  // Source and target are one object here, so an assignment that cleared its target first would
  // lose everything.
  copy = self;
  EXPECT_EQ(copy.GetCount(), 40u);
  EXPECT_EQ(copy.Find("12", -1), 12);
}

TEST(Map, RemoveClearAndDestructionReleaseKeysAndValues) {
  // Taken before the inner scope, whose end destroys both the map and longKey, so the count must
  // return to this value.
  const i64 blocks = GetLiveBlockCount();
  int destroyed = 0;
  {
    TMap<String, TSmartPtr<CCounted>, TStdHash<8, String>> map;
    const String longKey(std::string(50, 'k').c_str());  // heap block
    CCounted* a = new CCounted(&destroyed);
    map.Insert(longKey, a);
    map.Insert("b", new CCounted(&destroyed));
    map.Insert("c", new CCounted(&destroyed));
    // The map held the last reference, so the object is gone after this and a must not be used
    // again.
    EXPECT_TRUE(map.Remove(longKey, a));
    EXPECT_EQ(destroyed, 1);
    // Only longKey itself still holds the block; the removed entry let go of its share.
    EXPECT_EQ(longKey.GetShareCount(), 1u);
    map.Clear();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(map.GetAllocated(), 0u);
    EXPECT_EQ(map.GetUsed(), 0u);
    map.Insert("d", new CCounted(&destroyed));
  }
  EXPECT_EQ(destroyed, 4);
  EXPECT_EQ(GetLiveBlockCount(), blocks);
}

TEST(Map, InsertMayCopyFromItsOwnEntriesWhileTheStoreGrows) {
  TMap<String, String, TStdHash<8, String>> map;
  for (int i = 0; i < 256; ++i) map.Insert(String(("key" + std::to_string(i)).c_str()), String("v"));
  const auto& entry = map.GetEntries()[0];
  // Both arguments sit in the store that this insert moves.
  EXPECT_TRUE(map.Add(entry.m_key, entry.m_value));
  EXPECT_EQ(map.GetAllocated(), 320u);
  EXPECT_EQ(map.GetEntries()[256].m_key, "key0");
}

TEST(Map, IterationVisitsLiveEntriesInStoreOrder) {
  IntMap map;
  for (u32 k = 0; k < 5; ++k) map.Insert(k * 100, static_cast<int>(k));
  // Freeing the very first entry means begin() has to skip ahead too, not only the step between
  // entries.
  map.Remove(0, 0);
  map.Remove(300, 3);
  std::vector<u32> seen;
  for (auto& link : map) {
    seen.push_back(link.m_key);
    link.m_value *= 10;
  }
  EXPECT_EQ(seen, (std::vector<u32>{100, 200, 400}));
  EXPECT_EQ(map.Find(400, 0), 40);
  const IntMap& constMap = map;
  int live = 0;
  for (const auto& link : constMap) live += link.m_value > 0 ? 1 : 0;
  EXPECT_EQ(live, 3);
}
