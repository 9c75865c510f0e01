// The profiling window node: made by kind name with its defaults, its
// parameters bound to its fields, written and read back, and its stored tag.

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "foundation/MemoryStream.h"
#include "frontend/DBProfilingWindow.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace vost {
namespace {

// Exercises one node kind both through the generic node interface and through its own fields, to
// show that the two reach the same values. Each test builds its own database holder, which
// registers the kinds in its constructor, and asks it for a window by kind name. The second test
// also hangs the window under the root, changes it by path and by field, and sends it through a
// memory stream to compare the copy.
struct SDatabase {
  SDatabase() {
    RegisterEngineDBKinds();
    RegisterGameKinds(db);
  }
  TSmartPtr<CDB_profiling_window> Make() {
    // The temporary from CreateNode lives until the end of this expression, so the new smart
    // pointer has taken hold of the node before the temporary lets go.
    return TSmartPtr<CDB_profiling_window>(
        KindCast<CDB_profiling_window>(db.CreateNode("profiling_window", false).Get()));
  }
  CDBManager db;
};

TEST(ProfilingWindowTest, AWindowMadeByKindNameHasTheDefaults) {
  SDatabase data;
  TSmartPtr<CDB_profiling_window> window = data.Make();
  ASSERT_TRUE(window);
  // The fallbacks here and below differ from the expected defaults, so a parameter that is not
  // bound would return its fallback and fail the check.
  EXPECT_TRUE(window->GetBool("open", false));
  EXPECT_EQ(window->GetVec2("pos", Vec2{1.0f, 1.0f}), (Vec2{0.0f, 0.0f}));
  EXPECT_EQ(window->GetString("title", String("x")), String(""));
  EXPECT_FALSE(window->GetBool("changed", true));
  EXPECT_FALSE(window->GetBool("hidden", true));
}

TEST(ProfilingWindowTest, TheParametersAreTheFieldsAndTravelWithTheNode) {
  SDatabase data;
  TSmartPtr<CDB_profiling_window> window = data.Make();
  ASSERT_TRUE(window);
  // The name has to be in place before the paths below are used, because perf.pos finds the window
  // under the root by it.
  window->SetName("perf");
  CDBNodePtr node(window.Get());
  data.db.GetRootNode()->AttachChild(node);
  CDBNode::SetVec2ByURL(data.db.GetRoot(), CDBURL("perf.pos"), Vec2{12.5f, -3.0f});
  CDBNode::SetBoolByURL(data.db.GetRoot(), CDBURL("perf.hidden"), true);
  EXPECT_EQ(window->m_vPos, (Vec2{12.5f, -3.0f}));
  EXPECT_TRUE(window->m_bHidden);
  window->m_sTitle = "frame";

  CMemoryStream stream;
  ASSERT_TRUE(data.db.WriteNode(&stream, node));
  // The kind's tag, in reading order.
  const u8* bytes = stream.GetData();
  const u8 tag[] = {0x76, 0x6F, 0x50, 0x57};
  // std::search returns the end of the range when nothing matches, so any other result means the
  // four bytes occur in the stream.
  EXPECT_NE(std::search(bytes, bytes + stream.GetLength(), std::begin(tag), std::end(tag)), bytes + stream.GetLength());

  ASSERT_TRUE(stream.Seek(0, IStream::kSeekStart));
  TSmartPtr<CDBNode> read = data.db.ReadNode(&stream);
  CDB_profiling_window* copy = KindCast<CDB_profiling_window>(read.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_vPos, (Vec2{12.5f, -3.0f}));
  EXPECT_TRUE(copy->m_bHidden);
  EXPECT_TRUE(copy->m_bOpen);
  EXPECT_EQ(copy->m_sTitle, String("frame"));
}

}  // namespace
}  // namespace vost
