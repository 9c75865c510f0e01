#include "platform/linux/GameNetworkFixture.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace vost {

namespace {

using Fields = std::vector<std::string_view>;

constexpr const char* kOperationNames[] = {"signin", "friends",      "friend_scores", "scores", "best",
                                           "photo",  "achievements", "challenges",    "report"};
static_assert(std::size(kOperationNames) == static_cast<size_t>(ENetworkOperation::kCount));

/// Whether `text` is well-formed UTF-8: no stray continuation bytes, no
/// overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const u8*>(text.data());
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    const u8 lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    u8 low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (size - i < length) return false;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (size_t k = 2; k < length; ++k) {
      if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

String ToString(std::string_view field) { return String(field.data(), static_cast<i32>(field.size())); }

/// The whole field as a number of type T: digits only, with a leading "-"
/// for signed types; nothing outside T's range.
template <typename T>
bool ParseNumber(std::string_view field, T& out) {
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  const auto [stop, code] = std::from_chars(field.data(), end, out);
  return code == std::errc() && stop == end;
}

bool ParseReal(std::string_view field, double& out) { return ParseNumber(field, out) && std::isfinite(out); }

bool ParseFlag(std::string_view field, bool& out) {
  if (field != "0" && field != "1") return false;
  out = field == "1";
  return true;
}

/// One keyword's record: its field counts (the keyword not counted) and its
/// reader, which sets `why` when it refuses the fields.
struct SRecordKind {
  const char* m_pszKeyword;
  u32 m_uiMinFields;
  u32 m_uiMaxFields;
  bool (*m_pfnRead)(const Fields& fields, CGameNetworkFixture& into, std::string& why);
};

bool Refuse(std::string& why, const std::string& what) {
  why = what;
  return false;
}

bool BadNumber(std::string& why, const char* what, const char* type, std::string_view field) {
  return Refuse(why, std::string(what) + " '" + std::string(field) + "' is not a " + type);
}

bool CheckPlayerID(std::string_view id, std::string& why) { return !id.empty() || Refuse(why, "a player ID is empty"); }

}  // namespace

// The readers write through this class's own members; they live here to
// reach them.
struct SFixtureReaders {
  static bool Player(const Fields& f, CGameNetworkFixture& into, std::string& why, bool isFriend) {
    if (!CheckPlayerID(f[0], why)) return false;
    SNetworkPlayer player{ToString(f[0]), ToString(f[1]), ToString(f[2]), false};
    if (f.size() > 3 && !ParseFlag(f[3], player.m_bUnderage)) return Refuse(why, "underage is 0 or 1");
    (isFriend ? into.m_aFriends : into.m_aPlayers).push_back(player);
    return true;
  }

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

  static bool Achievement(const Fields& f, CGameNetworkFixture& into, std::string& why) {
    SNetworkAchievement achievement;
    achievement.m_sName = ToString(f[0]);
    if (!ParseReal(f[1], achievement.m_dPercent)) return BadNumber(why, "percent", "finite number", f[1]);
    into.m_aAchievements.push_back(achievement);
    return true;
  }

  static bool Description(const Fields& f, CGameNetworkFixture& into, std::string& why) {
    SNetworkDescription description;
    description.m_sName = ToString(f[0]);
    if (!ParseNumber(f[1], description.m_uiPoints)) return BadNumber(why, "points", "32-bit unsigned integer", f[1]);
    if (!ParseFlag(f[2], description.m_bHidden)) return Refuse(why, "hidden is 0 or 1");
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
    for (u32 i = 0; i < static_cast<u32>(ENetworkOperation::kCount); ++i) {
      if (f[0] == kOperationNames[i]) {
        into.m_aFailures[i] = code;
        return true;
      }
    }
    return Refuse(why, "unknown operation '" + std::string(f[0]) + "'");
  }
};

namespace {

constexpr SRecordKind kRecordKinds[] = {
    {"player", 3, 4,
     [](const Fields& f, CGameNetworkFixture& i, std::string& w) { return SFixtureReaders::Player(f, i, w, false); }},
    {"friend", 3, 3,
     [](const Fields& f, CGameNetworkFixture& i, std::string& w) { return SFixtureReaders::Player(f, i, w, true); }},
    {"score", 5, 5, SFixtureReaders::Score},
    {"achievement", 2, 2, SFixtureReaders::Achievement},
    {"description", 3, 6, SFixtureReaders::Description},
    {"challenge", 6, 6, SFixtureReaders::Challenge},
    {"photo", 1, 1, SFixtureReaders::Photo},
    {"fail", 2, 2, SFixtureReaders::Fail},
};

/// Reads one record line (not empty, not a comment) into `into`.
bool ReadRecord(std::string_view line, CGameNetworkFixture& into, std::string& why) {
  Fields fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (fields.back().size() > CGameNetworkFixture::kMaxFieldBytes) {
      return Refuse(why, "a field is longer than " + std::to_string(CGameNetworkFixture::kMaxFieldBytes) + " bytes");
    }
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  const std::string_view keyword = fields.front();
  fields.erase(fields.begin());
  for (const SRecordKind& kind : kRecordKinds) {
    if (keyword != kind.m_pszKeyword) continue;
    const u32 count = static_cast<u32>(fields.size());
    if (count != kind.m_uiMinFields && count != kind.m_uiMaxFields) {
      std::string counts = std::to_string(kind.m_uiMinFields);
      if (kind.m_uiMaxFields != kind.m_uiMinFields) counts += " or " + std::to_string(kind.m_uiMaxFields);
      const char* noun = kind.m_uiMaxFields == 1 ? " field" : " fields";
      return Refuse(why, "'" + std::string(keyword) + "' takes " + counts + noun + ", not " + std::to_string(count));
    }
    return kind.m_pfnRead(fields, into, why);
  }
  return Refuse(why, "unknown record '" + std::string(keyword) + "'");
}

}  // namespace

bool CGameNetworkFixture::Read(const char* text, size_t size, const char* name, String& error) {
  const std::string_view all(text ? text : "", text ? size : 0);
  CGameNetworkFixture parsed;
  u32 number = 0;
  for (size_t start = 0; start < all.size();) {
    ++number;
    const size_t feed = all.find('\n', start);
    const size_t end = feed == std::string_view::npos ? all.size() : feed;
    const size_t next = feed == std::string_view::npos ? all.size() : feed + 1;
    std::string_view line = all.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string why;
    if (number > kMaxLines) {
      why = "more than " + std::to_string(kMaxLines) + " lines";
    } else if (next > kMaxBytes && all.size() > kMaxBytes) {
      why = "the file is longer than " + std::to_string(kMaxBytes) + " bytes";
    } else if (line.find('\0') != std::string_view::npos) {
      why = "a zero byte";
    } else if (!IsValidUtf8(line)) {
      why = "not valid UTF-8";
    } else if (!line.empty() && line.front() != '#') {
      ReadRecord(line, parsed, why);
    }
    if (!why.empty()) {
      error.Format("%s:%u: %s", name ? name : "", number, why.c_str());
      return false;
    }
    start = next;
  }
  *this = std::move(parsed);
  return true;
}

bool CGameNetworkFixture::Load(const char* path, String& error) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    error.Format("%s: cannot be read", path ? path : "(no path)");
    return false;
  }
  // One byte past the limit is enough for Read to name the line it lies on.
  std::string text(kMaxBytes + 1, '\0');
  const size_t read = std::fread(text.data(), 1, text.size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error.Format("%s: cannot be read", path);
    return false;
  }
  return Read(text.data(), read, path, error);
}

const char* CGameNetworkFixture::GetOperationName(ENetworkOperation operation) {
  const auto index = static_cast<size_t>(operation);
  return index < std::size(kOperationNames) ? kOperationNames[index] : "";
}

std::optional<i32> CGameNetworkFixture::GetFailure(ENetworkOperation operation) const {
  const auto index = static_cast<size_t>(operation);
  return index < m_aFailures.size() ? m_aFailures[index] : std::nullopt;
}

}  // namespace vost
