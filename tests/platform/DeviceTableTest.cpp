/*
 * Checks the two lookups of the device table: by model name, whatever its case, and by id, where
 * the first model added with an id answers for it. The two can disagree, since adding a model may
 * change what one finds and not the other. Both fill a record given by the caller and tell by
 * their result whether anything was found. Each test builds its own table.
 */
#include "platform/DeviceTable.h"

#include <gtest/gtest.h>

using namespace vost;

TEST(DeviceTable, HoldsEveryModelAndTheFirstModelOfEachId) {
  CDeviceTable table;
  EXPECT_EQ(table.GetModelCount(), 40u);
  EXPECT_EQ(table.GetDeviceCount(), 19u);  // ids 0 to 9 and 11 to 19
}

TEST(DeviceTable, FindsModelsWhateverTheirCase) {
  struct SCase {
    const char* m_pszModel;
    u32 m_uiId, m_uiWidth, m_uiHeight, m_uiFlags, m_uiSizeClass;
  };
  const SCase cases[] = {
      {"iPad1,1", 11, 1024, 768, 0, 2},  {"iPad3,4", 14, 2048, 1536, 1, 2}, {"ipad2,6", 17, 1024, 768, 0, 1},
      {"IPAD4,9", 19, 2048, 1536, 1, 1}, {"iPhone1,1", 0, 480, 320, 0, 0},  {"iphone5,3", 7, 1136, 640, 3, 0},
      {"iPhone6,2", 6, 1136, 640, 3, 0}, {"iPhone7,2", 8, 1334, 750, 3, 1}, {"iPhone7,1", 9, 1920, 1080, 3, 1},
  };
  CDeviceTable table;
  for (const SCase& c : cases) {
    SDeviceInfo info;
    ASSERT_TRUE(table.FindModel(String(c.m_pszModel), info)) << c.m_pszModel;
    EXPECT_EQ(info.m_uiDeviceId, c.m_uiId) << c.m_pszModel;
    EXPECT_EQ(info.m_uiWidth, c.m_uiWidth) << c.m_pszModel;
    EXPECT_EQ(info.m_uiHeight, c.m_uiHeight) << c.m_pszModel;
    EXPECT_EQ(info.m_uiFlags, c.m_uiFlags) << c.m_pszModel;
    EXPECT_EQ(info.m_uiSizeClass, c.m_uiSizeClass) << c.m_pszModel;
    EXPECT_FLOAT_EQ(info.m_fScale, 1.0f);
  }
  SDeviceInfo untouched;
  untouched.m_uiDeviceId = 99;
  // A name has to match as a whole: "iPad" is only the start of listed names, and "iPad3,44" is
  // the listed "iPad3,4" with a digit more. A miss must leave the caller's record alone, which the
  // 99 set above shows.
  for (const char* unknown : {"iPod5,1", "iPad", "", "iPad3,44"}) {
    EXPECT_FALSE(table.FindModel(String(unknown), untouched)) << unknown;
  }
  EXPECT_EQ(untouched.m_uiDeviceId, 99u);
}

TEST(DeviceTable, IdFindsTheFirstModelAddedWithIt) {
  struct SCase {
    u32 m_uiId;
    const char* m_pszModel;
  };
  // Id 17 belongs to "iPad2,5" and "iPad2,6", and id 6 to "iPhone6,1" and "iPhone6,2"; the lookup
  // by id gives the earlier of each pair.
  const SCase cases[] = {{12, "iPad2,1"},  {13, "iPad3,1"},  {17, "iPad2,5"},  {7, "iPhone5,3"},
                         {6, "iPhone6,1"}, {8, "iPhone7,2"}, {9, "iPhone7,1"}, {0, "iPhone1,1"}};
  CDeviceTable table;
  for (const SCase& c : cases) {
    SDeviceInfo info;
    ASSERT_TRUE(table.FindDevice(c.m_uiId, info)) << c.m_uiId;
    EXPECT_EQ(info.m_sModel, c.m_pszModel);
  }
  SDeviceInfo info;
  EXPECT_FALSE(table.FindDevice(10, info));
  EXPECT_FALSE(table.FindDevice(SDeviceInfo::kUnknownDevice, info));
}

TEST(DeviceTable, ModelDifferingOnlyInCaseIsNotAddedAgain) {
  CDeviceTable table;
  table.AddModel("IPHONE7,1", 40, 10, 10, false, false, 0);
  EXPECT_EQ(table.GetModelCount(), 40u);
  SDeviceInfo info;
  ASSERT_TRUE(table.FindModel(String("iphone7,1"), info));
  EXPECT_EQ(info.m_uiDeviceId, 9u);
  EXPECT_EQ(info.m_sModel, "iPhone7,1");
  // Its id was new, so the id map took it.
  ASSERT_TRUE(table.FindDevice(40, info));
  EXPECT_EQ(info.m_sModel, "IPHONE7,1");
}

TEST(DeviceTable, AddModelTruncatesSizes) {
  CDeviceTable table;
  // The fraction is dropped, not rounded, so 799.9 gives 799, and a negative size becomes 0
  // instead of wrapping to a huge unsigned number.
  table.AddModel("Test1,1", 50, 799.9f, -3.0f, true, true, 1);
  SDeviceInfo info;
  ASSERT_TRUE(table.FindModel(String("test1,1"), info));
  EXPECT_EQ(info.m_uiWidth, 799u);
  EXPECT_EQ(info.m_uiHeight, 0u);
  EXPECT_EQ(info.m_uiFlags, SDeviceInfo::kFlagHighRes | SDeviceInfo::kFlagTall);
}

TEST(DeviceTable, DefaultRecord) {
  CDeviceTable table;
  const SDeviceInfo& d = table.GetDefault();
  EXPECT_EQ(d.m_uiDeviceId, 34u);
  EXPECT_EQ(d.m_uiSizeClass, 3u);
  EXPECT_EQ(d.m_uiWidth, 0u);
  EXPECT_EQ(d.m_uiFlags, 0u);
  EXPECT_FLOAT_EQ(d.m_fScale, 1.0f);
  EXPECT_TRUE(d.m_sModel.IsEmpty());
  EXPECT_FALSE(d.IsGamepadDevice());

  SDeviceInfo gamepad;
  // Ids 29 and 33 count as gamepads, while the default record's 34, just above them, does not.
  for (u32 id : {29u, 33u}) {
    gamepad.m_uiDeviceId = id;
    EXPECT_TRUE(gamepad.IsGamepadDevice()) << id;
  }
}
