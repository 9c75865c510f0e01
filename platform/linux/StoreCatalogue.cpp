/*
 * Turns catalogue text into product records and a count of products requests to fail. Load fetches
 * the file's bytes and hands them to Read, whose line callback splits a line and picks the record
 * by its first field. The callback returns nothing, so text left in `why` is its only sign of a
 * bad line, and each refusing helper must fill it. Records gather in a separate catalogue that
 * replaces this one only when the whole text has passed.
 */
#include "platform/linux/StoreCatalogue.h"

#include "platform/linux/FixtureText.h"

#include <string>
#include <string_view>

namespace vost {

namespace {

using Fields = std::vector<std::string_view>;

String ToString(std::string_view field) { return String(field.data(), static_cast<i32>(field.size())); }

// Answers false in every case, so that a caller can set the message and fail in one return.
bool Refuse(std::string& why, const std::string& what) {
  why = what;
  return false;
}

// The limit itself passes: 1000 is taken, 1001 refused. A refused number may already stand in
// `out`, so the caller must drop the product on false.
bool ParseCode(std::string_view field, const char* what, u32& out, std::string& why) {
  if (ParseFixtureNumber(field, out) && out <= CStoreCatalogue::kMaxCode) return true;
  return Refuse(why, std::string(what) + " " + Quoted(field) + " is not a whole number from 0 to " +
                         std::to_string(CStoreCatalogue::kMaxCode));
}

/// The outcome fields after the price value.
bool ReadOutcome(const Fields& f, SStoreProduct& product, std::string& why) {
  // The size is part of the match: "ok" followed by a code falls through to the refusal at the
  // end.
  if (f[0] == "ok" && f.size() == 1) {
    product.m_eOutcome = EStoreOutcome::kOk;
    return true;
  }
  if (f[0] == "fail" && f.size() == 2) {
    product.m_eOutcome = EStoreOutcome::kFail;
    return ParseCode(f[1], "error code", product.m_uiCode, why);
  }
  if (f[0] == "state" && f.size() == 2) {
    product.m_eOutcome = EStoreOutcome::kState;
    return ParseCode(f[1], "state", product.m_uiCode, why);
  }
  return Refuse(why, "the outcome is 'ok', 'fail' and a code, or 'state' and a state");
}

// The counts include the record word: 7 fields for "ok", 8 for an outcome with a code. The product
// is stored only after its last field has passed.
bool ReadProduct(const Fields& f, std::vector<SStoreProduct>& into, std::string& why) {
  // product, id, title, description, price text, price value, outcome...
  if (f.size() < 7 || f.size() > 8)
    return Refuse(why, "'product' takes 6 or 7 fields, not " + std::to_string(f.size() - 1));
  if (f[1].empty()) return Refuse(why, "a product id is empty");
  SStoreProduct product;
  product.m_sId = ToString(f[1]);
  product.m_sTitle = ToString(f[2]);
  product.m_sDescription = ToString(f[3]);
  product.m_sPriceText = ToString(f[4]);
  if (!ParseFixtureReal(f[5], product.m_dPrice) || product.m_dPrice < 0.0 ||
      product.m_dPrice > CStoreCatalogue::kMaxPrice) {
    return Refuse(why, "price " + Quoted(f[5]) + " is not a number from 0 to 1000000");
  }
  if (!ReadOutcome(Fields(f.begin() + 6, f.end()), product, why)) return false;
  into.push_back(product);
  return true;
}

}  // namespace

// A kState code is passed on unchecked against the enum: "state 2" gives kStoreStateFailed, while
// "state 7" gives 7, which the caller must handle.
u32 SStoreProduct::GetEndState() const {
  switch (m_eOutcome) {
    case EStoreOutcome::kOk:
      return kStoreStatePurchased;
    case EStoreOutcome::kFail:
      return kStoreStateFailed;
    case EStoreOutcome::kState:
      break;
  }
  return m_uiCode;
}

// The pointer leads into the record vector, so it holds only until the next successful Read or
// Load.
const SStoreProduct* CStoreCatalogue::FindProduct(const String& id) const {
  for (const SStoreProduct& product : m_aProducts) {
    if (product.m_sId == id) return &product;
  }
  return nullptr;
}

bool CStoreCatalogue::Read(const char* text, size_t size, const char* name, String& error) {
  CStoreCatalogue parsed;
  const auto read = [&parsed](std::string_view line, std::string& why) {
    Fields fields;
    if (!SplitFixtureFields(line, kMaxFieldBytes, fields, why)) return;
    if (fields[0] == "product") {
      // The result can be ignored, since a refusal has already written `why`.
      ReadProduct(fields, parsed.m_aProducts, why);
    } else if (fields[0] == "request") {
      if (fields.size() != 2 || fields[1] != "fail") {
        why = "'request' takes the one field 'fail'";
      } else {
        ++parsed.m_uiFailingRequests;
      }
    } else {
      why = "unknown record " + Quoted(fields[0]);
    }
  };
  std::string why;
  if (!ReadFixtureLines(text, size, kMaxBytes, kMaxLines, name, read, why)) {
    error = why.c_str();
    return false;
  }
  *this = std::move(parsed);
  return true;
}

bool CStoreCatalogue::Load(const char* path, String& error) {
  std::string text;
  std::string why;
  if (!ReadRegularFile(path, kMaxBytes, text, why)) {
    error.Format("%s: %s", path ? QuotedPath(path).c_str() : "(no path)", why.c_str());
    return false;
  }
  return Read(text.data(), text.size(), path, error);
}

}  // namespace vost
