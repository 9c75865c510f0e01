/*
 * Holds a number read from content or a save to its range and logs the first misfit; the node
 * itself is not changed.
 */
#include "progress/ContentRange.h"

#include "database/DBNode.h"
#include "database/DBURL.h"
#include "foundation/MessageText.h"
#include "platform/Platform.h"

#include <algorithm>

namespace vost {

i32 ClampContentValue(const CDBNode& node, const char* key, i32 value, i32 low, i32 high, bool& reported) {
  // `low` must not exceed `high`, as std::clamp requires.
  const i32 used = std::clamp(value, low, high);
  if (used == value || reported) return used;
  // Set even when there is no platform to log through.
  reported = true;
  CPlatform* platform = CPlatform::Get();
  if (!platform) return used;
  const CDBURL url(CDBNodePtr(const_cast<CDBNode*>(&node)));
  const String where = url.ToString();
  String line;
  line.Format("game: %s: %s %d is outside %d to %d; %d is used", MessageText(where.GetCStr()).GetCStr(), key, value,
              low, high, used);
  platform->Log(line.GetCStr());
  return used;
}

}  // namespace vost
