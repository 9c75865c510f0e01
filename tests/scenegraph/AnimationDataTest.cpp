// CAnimationData: the stored form at both versions, the limits on frames,
// tracks and targets, unknown track types and a values block that the
// stream cannot hold; and the game's first animation, anims/slide.anim
// under data/archives/data/: five keys at rate 10 moving "bone" along x, as
// the engine's own writers make it (VOST_UPDATE_CONTENT=1 writes it again).

#include "AnimTestSupport.h"
#include "SGTestSupport.h"

#include "foundation/MemoryStream.h"
#include "scenegraph/SGAnimation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vost {
namespace {

using test::Bytes;
using test::CBytes;

class AnimationDataTest : public test::SceneGraphTest {
 protected:
  TSmartPtr<CAnimationData> ReadData(u32 version, const CBytes& body, bool* failed = nullptr) {
    CBytes file;
    file.Record("ANDA", body);
    return TSmartPtr<CAnimationData>(KindCast<CAnimationData>(Read(File(version, file), failed).Get()));
  }
};

TEST_F(AnimationDataTest, WriteThenReadKeepsEveryField) {
  TSmartPtr<CAnimationData> data = test::FiveKeys();
  data->m_uFirstFrame = 120;
  test::AddTrack(*data, "ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, {"a", "b"},
                 std::vector<float>(5 * 2 * 4, 0.25f));
  test::AddTrack(*data, "flags", ANIMTRACK_U32, 0, {"c"}, {});
  // Raw words keep their bits, which no 16.16 word could hold.
  for (u32 i = 0; i < 5; ++i) {
    float word;
    const u32 bits = 0xDEADBEEF + i;
    std::memcpy(&word, &bits, 4);
    data->m_aTracks[2].m_afValues.Append(word);
  }
  TSmartPtr<CAnimationData> back(KindCast<CAnimationData>(Read(Write(data.Get())).Get()));
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->m_fRate, 10.0f);
  EXPECT_EQ(back->m_uFirstFrame, 120u);
  EXPECT_EQ(back->m_uFrameCount, 5u);
  ASSERT_EQ(back->m_aTracks.GetCount(), 3u);
  for (u32 t = 0; t < 3; ++t) {
    const SAnimTrack& a = data->m_aTracks[t];
    const SAnimTrack& b = back->m_aTracks[t];
    EXPECT_TRUE(a.m_strName == b.m_strName);
    EXPECT_EQ(a.m_uFlags, b.m_uFlags);
    EXPECT_EQ(a.m_uType, b.m_uType);
    ASSERT_EQ(a.m_aTargets.GetCount(), b.m_aTargets.GetCount());
    EXPECT_TRUE(a.m_aTargets[0].m_strNode == b.m_aTargets[0].m_strNode);
    EXPECT_FLOAT_EQ(b.m_aTargets[0].m_fReal, 0.5f);
    ASSERT_EQ(a.m_afValues.GetCount(), b.m_afValues.GetCount());
    EXPECT_EQ(std::memcmp(a.m_afValues.GetData(), b.m_afValues.GetData(), a.m_afValues.GetCount() * 4), 0);
  }
}

TEST_F(AnimationDataTest, StoredBytesAtBothVersions) {
  // Before 0x10033 there is no firstFrame word.
  CBytes old;
  old.Real(15).U32(2).U32(1).Str("SCALE").U32(ANIMTRACK_LERP).U32(ANIMTRACK_REAL).U32(1).Str("n").Real(2);
  old.Real(0.5f).Real(1.5f);
  TSmartPtr<CAnimationData> data = ReadData(0x10032, old);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->m_uFirstFrame, 0u);
  EXPECT_EQ(data->m_uFrameCount, 2u);
  ASSERT_EQ(data->m_aTracks.GetCount(), 1u);
  EXPECT_FLOAT_EQ(data->m_aTracks[0].m_afValues[1], 1.5f);

  // A track of an unknown type keeps its targets and has no values; the
  // next track follows its targets directly. No tracks at all is fine too.
  CBytes unknown;
  unknown.Real(10).U32(7).U32(3).U32(2);
  unknown.Str("odd").U32(1).U32(7).U32(1).Str("x").Real(0);
  unknown.Str("v").U32(1).U32(ANIMTRACK_REAL).U32(1).Str("y").Real(0).Real(1).Real(2).Real(3);
  data = ReadData(0x10045, unknown);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->m_uFirstFrame, 7u);
  ASSERT_EQ(data->m_aTracks.GetCount(), 2u);
  EXPECT_EQ(data->m_aTracks[0].m_uType, 7u);
  EXPECT_EQ(data->m_aTracks[0].m_aTargets.GetCount(), 1u);
  EXPECT_TRUE(data->m_aTracks[0].m_afValues.IsEmpty());
  EXPECT_FLOAT_EQ(data->m_aTracks[1].m_afValues[2], 3.0f);

  data = ReadData(0x10045, CBytes().Real(24).U32(0).U32(9).U32(0));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->m_uFrameCount, 9u);
  EXPECT_FLOAT_EQ(data->m_fRate, 24.0f);
}

TEST_F(AnimationDataTest, CountsAtAndPastTheirLimits) {
  struct SCase {
    u32 frames, tracks, targets;
    bool ok;
  };
  // Tracks of type 9 carry no values, so the counts alone decide.
  const SCase cases[] = {{18000, 0, 0, true}, {18001, 0, 0, false}, {1, 1000, 0, true},
                         {1, 1001, 0, false}, {1, 1, 1000, true},   {1, 1, 1001, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " " << c.tracks << " " << c.targets);
    CAnimationData data;
    data.m_uFrameCount = c.frames;
    CBytes body;
    body.Real(1).U32(0).U32(c.frames).U32(c.tracks);
    for (u32 t = 0; t < std::min(c.tracks, 1000u); ++t) {
      body.Str("t").U32(0).U32(9).U32(c.targets);
      for (u32 j = 0; j < std::min(c.targets, 1000u); ++j) body.Str("").Real(0);
    }
    bool failed = false;
    EXPECT_EQ(static_cast<bool>(ReadData(0x10045, body, &failed)), c.ok);
  }
}

TEST_F(AnimationDataTest, AValuesBlockLongerThanTheStreamFailsBeforeReading) {
  // 18000 frames of 1000 quaternion targets claim 288 MB; a few bytes follow.
  CBytes body;
  body.Real(10).U32(0).U32(18000).U32(1).Str("ROTATION").U32(2).U32(ANIMTRACK_QUAT).U32(1000);
  for (u32 j = 0; j < 1000; ++j) body.Str("").Real(0);
  const u32 valuesAt = body.Size();
  body.Real(0).Real(0).Real(0).Real(1);
  CBytes file;
  file.Record("ANDA", body);
  Bytes bytes = File(0x10045, file);
  CStream stream(bytes.data(), static_cast<u32>(bytes.size()), false);
  CChunkReader reader;
  reader.SetRegistry(&m_pFactory->m_Registry);
  reader.Begin(&stream, false);
  reader.Skip(8);  // the record's tag and size
  CAnimationData data;
  EXPECT_FALSE(data.Read(reader));
  // Refused before a single value was read (and so before allocating).
  EXPECT_EQ(reader.Tell(), 16 + valuesAt);
  EXPECT_TRUE(data.m_aTracks.IsEmpty());
}

TEST_F(AnimationDataTest, TheSlideAnimationIsWhatTheWritersMakeAndPlays) {
  const std::string path = std::string(VOST_SOURCE_DIR) + "/data/archives/data/anims/slide.anim";
  CMemoryStream written(256);
  ASSERT_TRUE(CObjectStream::WriteRoot(&m_pFactory->m_Registry, test::FiveKeys().Get(), &written));
  const Bytes bytes(written.GetData(), written.GetData() + written.GetLength());
  if (std::getenv("VOST_UPDATE_CONTENT")) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::ifstream in(path, std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file, bytes) << path << " is not what the writers make; VOST_UPDATE_CONTENT=1 rewrites it";

  CStream stream(file.data(), static_cast<u32>(file.size()), false);
  TSmartPtr<CAnimationData> data(KindCast<CAnimationData>(CObjectStream::ReadRoot(&m_pFactory->m_Registry, &stream)));
  ASSERT_TRUE(data);
  TSmartPtr<CSGAnimation> node(new CSGAnimation());
  TSmartPtr<CSGSpatial> bone = test::MakeSpatial("bone", {});
  node->AddChild(bone.Get());
  CSGAnimClip* clip = new CSGAnimClip();
  clip->m_spData = data;
  clip->Bind(node.Get());
  clip->SetState(ANIMCLIP_PLAYING);
  node->m_apClips.Append(clip);
  node->Animate(0.25f);
  EXPECT_FLOAT_EQ(bone->m_Spatial.m_Local.m_Transform.Translation().x, 2.5f);
}

}  // namespace
}  // namespace vost
