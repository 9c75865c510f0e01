/*
 * Builds the tables that evaluation reads and converts raw key values into drawer units. A look-up
 * goes from a name to an id and from the id to a channel kind or curve, with a fallback at each
 * step, so callers get a usable reference even for unknown names. Bind turns the children of a
 * node into group players, which Update then ticks. The current manager is a plain static pointer
 * without a count, so whoever sets it must keep the manager alive.
 */
#include "draw2d/AnimManager.h"

#include "draw2d/AnimPlayer.h"
#include "draw2d/DBAnimation.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "scenegraph/AnimCurve.h"

#include <cmath>
#include <new>

namespace vost {

namespace {

/// The degree factor of the 2D code: the float nearest 3.1415 / 180.
constexpr float kDegreesToRadians = 0.017452778f;

// The last resort when an interpolator or its curve could not be allocated. Being a local static,
// it is built on first use and the reference stays valid afterwards.
const CAnimCurve& LinearCurve() {
  static const CAnimCurve linear;
  return linear;
}

}  // namespace

CAnimManager* CAnimManager::ms_pCurrent = nullptr;

// --- Conversions -------------------------------------------------------------------------------

float AnimDegreesToTurn(float degrees) {
  // 90 degrees give about 1.571; 450 give 7.854, less one turn of 6.283 again 1.571; -90 give
  // -1.571, plus one turn 4.712.
  float r = degrees * kDegreesToRadians;
  // Where a turn is less than half a step of the value (an infinite value,
  // or a finite one past 2^27) the steps below would leave it as it is for
  // ever: it is reduced by a remainder first, and an infinite one, which has
  // none, counts as no turn.
  if (r - kDrawFullTurn == r) r = std::isinf(r) ? 0.0f : std::fmod(r, kDrawFullTurn);
  while (r > kDrawFullTurn) r -= kDrawFullTurn;
  while (r < 0.0f) r += kDrawFullTurn;
  // A NaN fails each comparison above and comes back as NaN.
  return r;
}

// All three components are converted alike, including those a channel does not use.
Vec3 AnimConvertByMode(u32 mode, const Vec3& value) {
  switch (mode) {
    case 1:
      return {value.x * 0.01f, value.y * 0.01f, value.z * 0.01f};
    case 2:
      return UIScale::Vec3(value);
    case 3:
      return {AnimDegreesToTurn(value.x), AnimDegreesToTurn(value.y), AnimDegreesToTurn(value.z)};
    default:
      return value;
  }
}

// --- CAnimInterpolator -------------------------------------------------------------------------

CAnimInterpolator::~CAnimInterpolator() { delete m_pCurve; }

const CAnimCurve& CAnimInterpolator::GetCurve() const { return m_pCurve ? *m_pCurve : LinearCurve(); }

// --- Life cycle --------------------------------------------------------------------------------

TSmartPtr<CAnimManager> CAnimManager::Create() { return TSmartPtr<CAnimManager>(new (std::nothrow) CAnimManager()); }

// Only the caller's count goes; the manager lives on while another holder has one.
void CAnimManager::Release(TSmartPtr<CAnimManager>& manager) { manager.Reset(); }

void CAnimManager::SetCurrent(CAnimManager* manager) { ms_pCurrent = manager; }

CAnimManager* CAnimManager::GetCurrent() { return ms_pCurrent; }

CAnimManager::CAnimManager() {
  // The error kind keeps a zero default and conversion mode 0, so values under an unknown id pass
  // through unchanged.
  m_ErrorKind.m_sName = "Error";
  m_ErrorKind.m_uColor = 0xff0000ffu;

  // Insert never replaces: the later spellings only add new keys.
  const std::pair<const char*, u32> channels[] = {{"scale", kChannelScale},       {"alpha", kChannelAlpha},
                                                  {"rotation", kChannelRotation}, {"pos", kChannelPosition},
                                                  {"Scale", kChannelScale},       {"Position", kChannelPosition}};
  for (const auto& [name, id] : channels) m_ChannelNames.Insert(String(name), id);
  const std::pair<const char*, u32> curves[] = {{"linear", 0}, {"cosine", 1}, {"smooth", 2}, {"ease_out", 3}};
  for (const auto& [name, id] : curves) m_InterpolationNames.Insert(String(name), id);

  // The defaults are raw values, given before conversion: 100 in mode 1 becomes 1.0, so a missing
  // scale or alpha channel evaluates to full size or full opacity.
  AddChannelKind(kChannelScale, "Scale", {100.0f, 100.0f, 100.0f}, 0xff800080u, 1);
  AddChannelKind(kChannelAlpha, "Alpha", {100.0f, 100.0f, 100.0f}, 0xff1ea01eu, 1);
  AddChannelKind(kChannelRotation, "Rotation", {}, 0xff7f7f7fu, 3);
  AddChannelKind(kChannelPosition, "Position", {}, 0xff007fffu, 2);

  // Two interpolators with a curve each, because an interpolator deletes its curve: a shared one
  // would be deleted twice.
  m_spDefaultInterpolator = new (std::nothrow) CAnimInterpolator("Linear", new (std::nothrow) CAnimCurve());
  TSmartPtr<CAnimInterpolator> linear = new (std::nothrow) CAnimInterpolator("Linear", new (std::nothrow) CAnimCurve());
  if (linear) m_Interpolators.Insert(0, linear);
}

CAnimManager::~CAnimManager() {
  // The test matters when a new manager was made current before the old one goes: the new one then
  // stays in place.
  if (ms_pCurrent == this) ms_pCurrent = nullptr;
  m_aPlayers.Clear();
}

void CAnimManager::AddChannelKind(u32 id, const char* name, const Vec3& def, u32 color, u32 conversion) {
  SAnimChannelDesc kind;
  kind.m_sName = name;
  kind.m_vDefault = def;
  kind.m_uColor = color;
  kind.m_uConversion = conversion;
  kind.m_uChannelId = id;
  m_ChannelKinds.Insert(id, kind);
}

// --- Binding and ticking -----------------------------------------------------------------------

void CAnimManager::Bind(const CDBNodePtr& node) {
  const CDBNode* root = node.GetNode();
  if (!root) return;
  for (u32 i = 0; i < root->ChildCount(); ++i) {
    CDBNode* child = root->ChildAt(i);
    // Animation definitions may sit beside the groups.
    if (IsKindOf<CDB_animation>(child)) continue;
    TSmartPtr<CAnimGroupPlayer> group = new (std::nothrow) CAnimGroupPlayer();
    // A group that binds no sprite is not stored, and the local pointer's count, the only one,
    // frees it at the end of the pass.
    if (group && group->Bind(CDBNodePtr(child))) m_aPlayers.Append(TSmartPtr<CAnimPlayer>(group));
  }
}

void CAnimManager::Update(float dt) {
  for (const TSmartPtr<CAnimPlayer>& player : m_aPlayers) player->Update(dt);
}

CAnimPlayer* CAnimManager::GetPlayer(u32 index) const {
  return index < m_aPlayers.GetCount() ? m_aPlayers[index].Get() : nullptr;
}

// --- Look-ups ----------------------------------------------------------------------------------

u32 CAnimManager::FindChannelId(const String& name) const { return m_ChannelNames.Find(name, kChannelAlpha); }

const SAnimChannelDesc& CAnimManager::GetChannelKind(u32 id) const {
  // The cast only serves the call to FindValue; the entry is handed out as const, so callers
  // cannot change the table.
  const SAnimChannelDesc* kind = const_cast<CAnimManager*>(this)->m_ChannelKinds.FindValue(id);
  return kind ? *kind : m_ErrorKind;
}

const SAnimChannelDesc& CAnimManager::FindChannelKind(const String& name) const {
  // An unknown name already becomes the alpha id here, so it yields the alpha kind and not the
  // error kind.
  return GetChannelKind(FindChannelId(name));
}

const CAnimCurve& CAnimManager::FindInterpolator(const String& name) const {
  // "cosine" gives id 1, which has no interpolator, so the default one answers; an unknown name
  // gives id 0 and finds the linear entry.
  const u32 id = m_InterpolationNames.Find(name, 0u);
  const TSmartPtr<CAnimInterpolator> found = m_Interpolators.Find(id, TSmartPtr<CAnimInterpolator>());
  // The reference outlives the local pointer because the map keeps its own count on the
  // interpolator.
  if (found) return found->GetCurve();
  return m_spDefaultInterpolator ? m_spDefaultInterpolator->GetCurve() : LinearCurve();
}

Vec3 CAnimManager::ConvertValue(u32 id, const Vec3& raw) const {
  // Under the alpha id a raw 50 becomes 0.5.
  return AnimConvertByMode(GetChannelKind(id).m_uConversion, raw);
}

}  // namespace vost
