/*
 * Checks the class registry: finding records by tag and by name, shadowing and removal, creation
 * by name past a post-load hook, copy assignment, and a record cache that has to follow registry
 * changes. The records are mostly made by hand, and the tests compare their addresses, not their
 * contents. Objects are really created only in the hook test, which watches a global count of live
 * objects to see that a rejected one is destroyed.
 */
#include "database/ObjectRegistry.h"
#include "database/VariantFactory.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

using namespace vost;

namespace {

// Kept by CThing's constructor and destructor, so a zero shows that a rejected object was deleted
// and not just withheld from the caller.
int g_alive = 0;

class CThing : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CThing() { ++g_alive; }
  ~CThing() override { --g_alive; }
};
VOST_DEFINE_RTTI(CThing, "CThing", CSerializable);
VOST_DEFINE_CLASS_RECORD(CThing, "THNG", "Node");

// Packs the first character into the lowest byte: "THNG" gives 0x474E4854. Going through u8 keeps
// a char above 0x7F from sign-extending into the higher bytes. The text must have at least four
// characters.
u32 Tag(const char* t) { return u32(u8(t[0])) | u32(u8(t[1])) << 8 | u32(u8(t[2])) << 16 | u32(u8(t[3])) << 24; }

// Records made by hand for lookups; only their addresses and keys matter.
CClassRecord MakeRecord(const char* tag, const char* name) {
  // The registry hands back the addresses of inserted records, so the tests declare these before
  // the registry, and they outlive it. A null tag becomes 0, which stands for no tag.
  return CClassRecord{&TClassCreators<CThing>::kTable, 0, 0, tag ? Tag(tag) : 0, name, 0};
}

// Gives every object the same verdict and notes how often it was asked, so a test can tell an
// object that was offered and refused from one that was never made.
class CCountingHook : public IRegistryHook {
 public:
  explicit CCountingHook(bool accept) : m_bAccept(accept) {}
  bool Adopt(CSerializable* object) override {
    ++m_nSeen;
    // Taken during the call, because the count can differ once the creator has passed the object
    // on or dropped it.
    m_uCountSeen = object->m_uiRefCnt;
    return m_bAccept;
  }
  bool m_bAccept;
  int m_nSeen = 0;
  u32 m_uCountSeen = 0;
};

}  // namespace

TEST(ObjectRegistry, NamesMatchWithOnlyAToZFolded) {
  CObjectRegistry registry(0, 0, 0);
  registry.Insert(&CThing::ms_ClassRecord);
  for (const char* name : {"Node", "NODE", "node", "nOdE"}) {
    EXPECT_EQ(registry.FindByName(name), &CThing::ms_ClassRecord) << name;
  }
  // A trailing space, a shortened name and a byte outside A to Z must all miss. The literal is
  // split after \xD6 because a hex escape swallows every hex digit that follows, and D and E are
  // hex digits.
  for (const char* name : {"Node ", "nod",
                           "N\xD6"
                           "DE",
                           ""}) {
    EXPECT_EQ(registry.FindByName(name), nullptr) << name;
  }
  EXPECT_EQ(registry.FindByName(nullptr), nullptr);
  EXPECT_EQ(registry.FindByTag(FourCC("THNG")), &CThing::ms_ClassRecord);
  // The same four letters in reverse order pack into a different number, so this must miss.
  EXPECT_EQ(registry.FindByTag(FourCC("GNHT")), nullptr);
}

TEST(ObjectRegistry, RecordsWithoutTagOrNameAreFoundTheOtherWay) {
  CClassRecord nameOnly = MakeRecord(nullptr, "nameonly");
  CClassRecord tagOnly = MakeRecord("TAGO", nullptr);
  CClassRecord emptyName = MakeRecord("EMPT", "");
  CObjectRegistry registry(0, 0, 0);
  registry.Insert(&nameOnly);
  registry.Insert(&tagOnly);
  registry.Insert(&emptyName);
  EXPECT_EQ(registry.FindByName("nameonly"), &nameOnly);
  // nameOnly carries tag 0, yet looking up 0 misses: a record without a tag is reachable by its
  // name alone.
  EXPECT_EQ(registry.FindByTag(0), nullptr);
  EXPECT_EQ(registry.FindByTag(FourCC("TAGO")), &tagOnly);
  EXPECT_EQ(registry.FindByName(nullptr), &emptyName);  // null is the empty name
}

TEST(ObjectRegistry, ALaterRecordShadowsAnEarlierOneUntilRemoved) {
  CClassRecord first = MakeRecord("SAME", "same");
  CClassRecord second = MakeRecord("SAME", "SAME");
  // Has the keys of the others but its own address. Removal goes by address, so passing this one
  // must not take out a record that merely looks the same.
  CClassRecord stranger = MakeRecord("SAME", "same");
  CObjectRegistry registry(0, 0, 0);
  registry.Insert(&first);
  registry.Insert(&second);
  EXPECT_EQ(registry.FindByTag(FourCC("SAME")), &second);
  EXPECT_EQ(registry.FindByName("same"), &second);

  registry.Remove(&stranger);  // not in the registry: nothing changes
  EXPECT_EQ(registry.FindByTag(FourCC("SAME")), &second);

  // The earlier record was hidden, not overwritten, so it answers again under both keys.
  registry.Remove(&second);
  EXPECT_EQ(registry.FindByTag(FourCC("SAME")), &first);
  EXPECT_EQ(registry.FindByName("Same"), &first);
  registry.Remove(&first);
  EXPECT_EQ(registry.FindByTag(FourCC("SAME")), nullptr);
  EXPECT_EQ(registry.FindByName("same"), nullptr);
}

TEST(ObjectRegistry, CreateByNameOffersEachObjectToTheHook) {
  CObjectRegistry registry(0, 0, 0);
  registry.Insert(&CThing::ms_ClassRecord);
  CVariantFactory::RegisterBasicTypes(registry);

  // No hook is set yet, so the object comes straight back, and the returned pointer holds its only
  // reference.
  TSmartPtr<CSerializable> thing = registry.CreateByName("node");
  ASSERT_TRUE(thing);
  EXPECT_EQ(thing->m_uiRefCnt, 1u);
  EXPECT_FALSE(registry.CreateByName("unknown"));

  CCountingHook accept(true);
  registry.SetPostLoadHook(&accept);
  TSmartPtr<CSerializable> adopted = registry.CreateByName("int");
  EXPECT_TRUE(adopted);
  EXPECT_EQ(accept.m_nSeen, 1);
  EXPECT_EQ(accept.m_uCountSeen, 1u);  // held while the hook looks

  CCountingHook reject(false);
  registry.SetPostLoadHook(&reject);
  // This object still counts in g_alive and has to go first; otherwise the zero checked after the
  // rejection would prove nothing.
  thing.Reset();
  EXPECT_EQ(g_alive, 0);
  EXPECT_FALSE(registry.CreateByName("node"));
  // Value types are offered to the hook as well, which makes two offers with the "node" before.
  EXPECT_FALSE(registry.CreateByName("string"));
  EXPECT_EQ(reject.m_nSeen, 2);
  EXPECT_EQ(g_alive, 0);  // the rejected object was destroyed
}

TEST(ObjectRegistry, CopyAssignmentTakesEntriesHookAndContext) {
  CObjectRegistry source(0xDA7ABA5E, 0x10000, 0x10000);
  CVariantFactory::RegisterAllTypes(source);
  CCountingHook hook(true);
  IObject context;
  source.SetPostLoadHook(&hook);
  source.SetContext(&context);

  // Starts with other file info, no hook and no entries, so whatever is found below must have come
  // with the assignment.
  CObjectRegistry copy(0, 0, 0);
  copy = source;
  EXPECT_EQ(copy.GetFileTag(), 0xDA7ABA5Eu);
  EXPECT_EQ(copy.GetMaxVersion(), 0x10000u);
  EXPECT_EQ(copy.GetMinVersion(), 0x10000u);
  EXPECT_EQ(copy.GetPostLoadHook(), &hook);
  EXPECT_EQ(copy.GetContext(), &context);
  EXPECT_EQ(copy.FindByName("vec3f"), &CVariantVec3f::ms_ClassRecord);
  copy.Remove(&CVariantVec3f::ms_ClassRecord);
  EXPECT_EQ(copy.FindByName("vec3f"), nullptr);
  EXPECT_NE(source.FindByName("vec3f"), nullptr);  // the records themselves are shared, the entries not

  // The arguments are tag, highest version, lowest version: 3 comes back as the maximum and 2 as
  // the minimum.
  copy.SetFileInfo(1, 3, 2);
  EXPECT_EQ(copy.GetFileTag(), 1u);
  EXPECT_EQ(copy.GetMaxVersion(), 3u);
  EXPECT_EQ(copy.GetMinVersion(), 2u);
}

// A read's table of records by tag answers as the registry does at each
// lookup: what it remembered gives way when the registry changes, unknown
// tags included, and another registry is asked anew.
TEST(ObjectRegistry, ARecordCacheFollowsTheRegistry) {
  CClassRecord first = MakeRecord("SAME", "same");
  CClassRecord second = MakeRecord("SAME", "SAME");
  CClassRecord other = MakeRecord("OTHR", "other");
  CObjectRegistry registry(0, 0, 0);
  CObjectRegistry elsewhere(0, 0, 0);
  elsewhere.Insert(&other);
  CRecordCache cache;

  EXPECT_EQ(cache.FindByTag(registry, FourCC("SAME")), nullptr);
  registry.Insert(&first);
  EXPECT_EQ(cache.FindByTag(registry, FourCC("SAME")), &first);
  EXPECT_EQ(cache.FindByTag(registry, FourCC("SAME")), &first);
  registry.Insert(&second);
  EXPECT_EQ(cache.FindByTag(registry, FourCC("SAME")), &second);
  registry.Remove(&second);
  EXPECT_EQ(cache.FindByTag(registry, FourCC("SAME")), &first);
  EXPECT_EQ(cache.FindByTag(registry, FourCC("OTHR")), nullptr);
  // The same tag has just missed in the first registry. A cache that keyed its memory by tag alone
  // would return null here.
  EXPECT_EQ(cache.FindByTag(elsewhere, FourCC("OTHR")), &other);
  EXPECT_EQ(cache.FindByTag(elsewhere, FourCC("SAME")), nullptr);
  // The miss for this tag in the other registry must not carry over to this one.
  EXPECT_EQ(cache.FindByTag(registry, FourCC("SAME")), &first);
  EXPECT_EQ(cache.FindByTag(registry, 0), nullptr);
}

// The value records remembered by a bag's place answer as the registry does:
// a record that is no value's is not handed out, another kind at the place
// is looked up, and a change to the registry drops what the places held.
TEST(ObjectRegistry, ARecordCachesPlacesFollowTheRegistry) {
  const u32 tag = CVariantI32::ms_ClassRecord.m_uTag;
  // Same tag and creators at another address, so the address tells which of the two records an
  // answer came from.
  CClassRecord replacement = CVariantI32::ms_ClassRecord;
  replacement.m_pszKindName = "int again";
  CClassRecord thing = MakeRecord("THNG", "thing");
  CObjectRegistry registry(0, 0, 0);
  registry.Insert(&CVariantI32::ms_ClassRecord);
  registry.Insert(&thing);
  CRecordCache cache;

  EXPECT_EQ(cache.FindValueRecord(registry, tag), &CVariantI32::ms_ClassRecord);
  // The lookups by place are made only while the cache is current for the registry; the
  // FindValueRecord call before them brings it up to date.
  ASSERT_TRUE(cache.IsCurrent(registry));
  EXPECT_EQ(cache.FindValueRecordAt(registry, tag, 0), &CVariantI32::ms_ClassRecord);
  EXPECT_EQ(cache.FindValueRecordAt(registry, tag, 0), &CVariantI32::ms_ClassRecord);
  EXPECT_EQ(cache.FindValueRecordAt(registry, Tag("THNG"), 0), nullptr);  // no value
  // Place 0 was last asked for another tag and gave null, which must not be the answer for this
  // one.
  EXPECT_EQ(cache.FindValueRecordAt(registry, tag, 0), &CVariantI32::ms_ClassRecord);
  EXPECT_EQ(cache.FindValueRecordAt(registry, tag, 40), &CVariantI32::ms_ClassRecord);  // past the places

  // Shadows the first record under its tag. The cache is stale from here until the next
  // FindValueRecord.
  registry.Insert(&replacement);
  EXPECT_FALSE(cache.IsCurrent(registry));
  EXPECT_EQ(cache.FindValueRecord(registry, tag), &replacement);
  ASSERT_TRUE(cache.IsCurrent(registry));
  EXPECT_EQ(cache.FindValueRecordAt(registry, tag, 0), &replacement);
}
