/*
 * Turns tab-separated record lines into the players, scores, challenges and scripted failures a
 * simulated game network answers with. Load fetches the file's bytes and passes them to Read,
 * which has ReadFixtureLines walk the lines and ReadRecord handle each record. ReadRecord splits
 * the line, looks its keyword up in kRecordKinds, checks the field count and calls the matching
 * SFixtureReaders function. The readers index their fields without checking, so they rely on that
 * count check having run first. A refusal travels back as text in a `why` string, and the records
 * replace the old ones only once the whole text has been accepted.
 */
#include "platform/linux/GameNetworkFixture.h"

#include "platform/linux/FixtureText.h"

#include <string>
#include <string_view>

namespace vost {

namespace {

using Fields = std::vector<std::string_view>;

// Indexed by ENetworkOperation's value, so the names must stand in the enum's order. The assertion
// below catches a missing or extra name, but not two names swapped.
constexpr const char* kOperationNames[] = {"signin", "friends",      "friend_scores", "scores", "best",
                                           "photo",  "achievements", "challenges",    "report"};
static_assert(std::size(kOperationNames) == static_cast<size_t>(ENetworkOperation::kCount));

// The cast to i32 cannot cut the length, since fields reach the readers with at most
// kMaxFieldBytes (255) bytes.
String ToString(std::string_view field) { return String(field.data(), static_cast<i32>(field.size())); }

template <typename T>
bool ParseNumber(std::string_view field, T& out) {
  return ParseFixtureNumber(field, out);
}

bool ParseReal(std::string_view field, double& out) { return ParseFixtureReal(field, out); }

// Takes exactly "0" or "1"; "01", "true" and an empty field are refused, and `out` then keeps its
// value.
bool ParseFlag(std::string_view field, bool& out) {
  if (field != "0" && field != "1") return false;
  out = field == "1";
  return true;
}

/// One keyword's record: its field counts (the keyword not counted) and its
/// reader, which sets `why` when it refuses the fields.
struct SRecordKind {
  // Compared with the line's first field as a whole, case included.
  const char* m_pszKeyword;
  // The two counts are alternatives, not the ends of a range: ReadRecord accepts the minimum or
  // the maximum and nothing between them.
  u32 m_uiMinFields;
  u32 m_uiMaxFields;
  bool (*m_pfnRead)(const Fields& fields, CGameNetworkFixture& into, std::string& why);
};

// Returns false so that a reader can set its reason and leave in one statement.
bool Refuse(std::string& why, const std::string& what) {
  why = what;
  return false;
}

// Builds messages such as: value '12x' is not a 64-bit integer. The field goes through Quoted
// because it is outside input and may hold control bytes.
bool BadNumber(std::string& why, const char* what, const char* type, std::string_view field) {
  return Refuse(why, std::string(what) + " " + Quoted(field) + " is not a " + type);
}

bool CheckPlayerID(std::string_view id, std::string& why) { return !id.empty() || Refuse(why, "a player ID is empty"); }

}  // namespace

// The readers write through this class's own members; they live here to
// reach them.
struct SFixtureReaders {
  // Serves both "player" and "friend", which share their first three fields; `isFriend` picks the
  // list. Order in the file is kept, which matters because the first player is the one signed in.
  static bool Player(const Fields& f, CGameNetworkFixture& into, std::string& why, bool isFriend) {
    if (!CheckPlayerID(f[0], why)) return false;
    SNetworkPlayer player{ToString(f[0]), ToString(f[1]), ToString(f[2]), false};
    // The fourth field is optional and its default is not underage. A "friend" line never gets
    // here with one, since its table entry allows exactly three fields.
    if (f.size() > 3 && !ParseFlag(f[3], player.m_bUnderage)) return Refuse(why, "underage is 0 or 1");
    (isFriend ? into.m_aFriends : into.m_aPlayers).push_back(player);
    return true;
  }

  // The score is built in a local and appended last, so a number that fails to parse adds no
  // half-filled record. A leading "+", spaces or a value outside the field's type count as
  // failures.
  static bool Score(const Fields& f, CGameNetworkFixture& into, std::string& why) {
    if (!CheckPlayerID(f[1], why)) return false;
    SNetworkScore score;
    score.m_sBoard = ToString(f[0]);
    score.m_sPlayerID = ToString(f[1]);
    if (!ParseNumber(f[2], score.m_iValue)) return BadNumber(why, "value", "64-bit integer", f[2]);
    if (!ParseNumber(f[3], score.m_uiContext)) return BadNumber(why, "context", "64-bit unsigned integer", f[3]);
    if (!ParseNumber(f[4], score.m_uiAgeDays)) return BadNumber(why, "age", "32-bit unsigned integer", f[4]);
    into.m_aScores.push_back(score);
    return true;
  }

  // Has no rule of its own to break: the board names are not compared with those of the score
  // lines, so the two kinds of record may come in either order.
  static bool Combine(const Fields& f, CGameNetworkFixture& into, std::string&) {
    into.m_aCombines.push_back(SNetworkCombine{ToString(f[0]), ToString(f[1])});
    return true;
  }

  static bool Achievement(const Fields& f, CGameNetworkFixture& into, std::string& why) {
    SNetworkAchievement achievement;
    achievement.m_sName = ToString(f[0]);
    // The number must be finite, but it is not held to 0 through 100.
    if (!ParseReal(f[1], achievement.m_dPercent)) return BadNumber(why, "percent", "finite number", f[1]);
    into.m_aAchievements.push_back(achievement);
    return true;
  }

  static bool Description(const Fields& f, CGameNetworkFixture& into, std::string& why) {
    SNetworkDescription description;
    description.m_sName = ToString(f[0]);
    if (!ParseNumber(f[1], description.m_uiPoints)) return BadNumber(why, "points", "32-bit unsigned integer", f[1]);
    if (!ParseFlag(f[2], description.m_bHidden)) return Refuse(why, "hidden is 0 or 1");
    // More than three fields means exactly six, because ReadRecord refuses four and five. That is
    // what makes f[4] and f[5] valid here.
    if (f.size() > 3) {
      description.m_sTitle = ToString(f[3]);
      description.m_sAchievedText = ToString(f[4]);
      description.m_sUnachievedText = ToString(f[5]);
    }
    into.m_aDescriptions.push_back(description);
    return true;
  }

  static bool Challenge(const Fields& f, CGameNetworkFixture& into, std::string& why) {
    if (!CheckPlayerID(f[0], why)) return false;
    SNetworkChallenge challenge;
    challenge.m_sIssuerID = ToString(f[0]);
    challenge.m_sBoard = ToString(f[1]);
    if (!ParseNumber(f[2], challenge.m_iValue)) return BadNumber(why, "value", "64-bit integer", f[2]);
    if (!ParseNumber(f[3], challenge.m_uiContext)) return BadNumber(why, "context", "64-bit unsigned integer", f[3]);
    // The state is stored as the number given; it is not matched against a list of known states.
    if (!ParseNumber(f[4], challenge.m_iState)) return BadNumber(why, "state", "32-bit integer", f[4]);
    challenge.m_sIssueDate = ToString(f[5]);
    into.m_aChallenges.push_back(challenge);
    return true;
  }

  static bool Photo(const Fields& f, CGameNetworkFixture& into, std::string& why) {
    if (!CheckPlayerID(f[0], why)) return false;
    into.m_aPhotos.push_back(ToString(f[0]));
    return true;
  }

  static bool Fail(const Fields& f, CGameNetworkFixture& into, std::string& why) {
    i32 code = 0;
    if (!ParseNumber(f[1], code)) return BadNumber(why, "error code", "32-bit integer", f[1]);
    // Finds the operation by name and stores the code at its index, so a repeated line overwrites
    // the earlier code. A code of 0 still counts as a failure, because the optional then holds a
    // value.
    for (u32 i = 0; i < static_cast<u32>(ENetworkOperation::kCount); ++i) {
      if (f[0] == kOperationNames[i]) {
        into.m_aFailures[i] = code;
        return true;
      }
    }
    return Refuse(why, "unknown operation " + Quoted(f[0]));
  }
};

namespace {

// A new record kind needs an entry here whose minimum count covers each field its reader indexes
// unconditionally. The lambdas for "player" and "friend" bind Player's extra argument, which
// m_pfnRead's signature has no room for.
constexpr SRecordKind kRecordKinds[] = {
    {"player", 3, 4,
     [](const Fields& f, CGameNetworkFixture& i, std::string& w) { return SFixtureReaders::Player(f, i, w, false); }},
    {"friend", 3, 3,
     [](const Fields& f, CGameNetworkFixture& i, std::string& w) { return SFixtureReaders::Player(f, i, w, true); }},
    {"score", 5, 5, SFixtureReaders::Score},
    {"combine", 2, 2, SFixtureReaders::Combine},
    {"achievement", 2, 2, SFixtureReaders::Achievement},
    {"description", 3, 6, SFixtureReaders::Description},
    {"challenge", 6, 6, SFixtureReaders::Challenge},
    {"photo", 1, 1, SFixtureReaders::Photo},
    {"fail", 2, 2, SFixtureReaders::Fail},
};

/// Reads one record line (not empty, not a comment) into `into`.
bool ReadRecord(std::string_view line, CGameNetworkFixture& into, std::string& why) {
  Fields fields;
  if (!SplitFixtureFields(line, CGameNetworkFixture::kMaxFieldBytes, fields, why)) return false;
  const std::string_view keyword = fields.front();
  // Dropping the keyword makes f[0] the first data field and lets the count below match the table.
  // `keyword` stays valid, as it views the line's bytes and not the vector.
  fields.erase(fields.begin());
  for (const SRecordKind& kind : kRecordKinds) {
    if (keyword != kind.m_pszKeyword) continue;
    const u32 count = static_cast<u32>(fields.size());
    // For "description", with counts 3 and 6, a line of 4 fields is refused with "takes 3 or 6
    // fields, not 4".
    if (count != kind.m_uiMinFields && count != kind.m_uiMaxFields) {
      std::string counts = std::to_string(kind.m_uiMinFields);
      if (kind.m_uiMaxFields != kind.m_uiMinFields) counts += " or " + std::to_string(kind.m_uiMaxFields);
      const char* noun = kind.m_uiMaxFields == 1 ? " field" : " fields";
      std::string message = Quoted(keyword);
      message.append(" takes ").append(counts).append(noun).append(", not ").append(std::to_string(count));
      return Refuse(why, message);
    }
    return kind.m_pfnRead(fields, into, why);
  }
  return Refuse(why, "unknown record " + Quoted(keyword));
}

}  // namespace

bool CGameNetworkFixture::Read(const char* text, size_t size, const char* name, String& error) {
  // Parsing into a separate object leaves the current records untouched when a later line is
  // refused.
  CGameNetworkFixture parsed;
  std::string why;
  // ReadRecord's result is dropped on purpose: ReadFixtureLines learns of a refusal from the text
  // in `refusal`, so a reader that returns false must also set its reason.
  const auto read = [&parsed](std::string_view line, std::string& refusal) { ReadRecord(line, parsed, refusal); };
  if (!ReadFixtureLines(text, size, kMaxBytes, kMaxLines, name, read, why)) {
    error = why.c_str();
    return false;
  }
  *this = std::move(parsed);
  return true;
}

bool CGameNetworkFixture::Load(const char* path, String& error) {
  std::string text;
  std::string why;
  // A file over the limit still arrives here with one byte too many, so that Read refuses it and
  // can name the line where the limit was passed.
  if (!ReadRegularFile(path, kMaxBytes, text, why)) {
    error.Format("%s: %s", path ? QuotedPath(path).c_str() : "(no path)", why.c_str());
    return false;
  }
  return Read(text.data(), text.size(), path, error);
}

const char* CGameNetworkFixture::GetOperationName(ENetworkOperation operation) {
  const auto index = static_cast<size_t>(operation);
  // kCount, or a value beyond it, gives an empty name instead of reading past the table.
  return index < std::size(kOperationNames) ? kOperationNames[index] : "";
}

// An empty optional means the request succeeds; a value outside the enum is answered the same way.
std::optional<i32> CGameNetworkFixture::GetFailure(ENetworkOperation operation) const {
  const auto index = static_cast<size_t>(operation);
  return index < m_aFailures.size() ? m_aFailures[index] : std::nullopt;
}

}  // namespace vost
