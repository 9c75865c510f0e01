/*
 * Paints one light of the light map as a tinted, stretched image. Draw first settles the
 * appearance: the light's own fields or, with a definition in use, the step that ApplySequence
 * reaches and ApplyStep copies into those same fields. GetIntensity then decides from cell and
 * channel whether and how strongly it shows. The step index, time left and step length are kept in
 * the light, so lights sharing one definition run independently.
 */
#include "gameworld/GameLight.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "draw2d/DrawBase.h"
#include "draw2d/PlateTile.h"
#include "draw2d/UIAtlas.h"
#include "foundation/Random.h"
#include "gameworld/GameLights.h"
#include "gameworld/GameWorld.h"
#include "platform/Platform.h"

#include <cmath>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBGameLight, "CDBGameLight", IDBGameLocator);
// Reading order: "dbLI" is the bytes 64 62 4C 49.
VOST_DEFINE_CLASS_RECORD(CDBGameLight, "dbLI", "glight");

namespace {

/// A step is shown for at least this long, or the walk stops on it.
constexpr float kShortestStep = 0.0001f;

/// The default blob of a light.
CPlateTile* DefaultBlob(bool dark) { return UIAtlas_GetTile(dark ? EUIImage::LIGHTBLOB : EUIImage::LIGHTBLOB_ADD); }

/// The node's "box" image, else the default blob.
CPlateTile* BoxBlob(const CDBNodePtr& node, bool dark) {
  CPlateTile* fallback = DefaultBlob(dark);
  return KindCast<CPlateTile>(node.GetBoxObject("box", fallback));
}

float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

}  // namespace

CDBGameLight::CDBGameLight() {
  SetVec3("pos", Vec3{}, &m_vPosition);
  SetReal("radius", 5.0f, &m_fRadius);
  SetColor4("color", Color4{1.0f, 1.0f, 1.0f, 1.0f}, &m_Color);
  SetBool("dark", false, &m_bDark);
  SetBool("lerp", false, &m_bLerp);
  SetBool("usedef", false, &m_bUseDef);
  SetString("def", "/game.lights.default", &m_sDefPath);
  SetVec2("duration", Vec2{}, &m_vDuration);
  SetI32("channel", -1, &m_iChannel);
}

CDBGameLight::~CDBGameLight() {
  if (CGameLights* owner = m_Owner.Get()) owner->RemoveLight(this);
}

TSmartPtr<CDBNode> CDBGameLight::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameLight()); }

void CDBGameLight::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

void CDBGameLight::SetPosition(const Vec3& point) {
  m_vPosition = point;
  m_uCellClass = kCellUnknown;
}

CDBNodePtr CDBGameLight::GetDef() {
  // A failed lookup leaves the reference invalid, so the path is tried again on each call.
  // ApplySequence and ApplyStep write the fields directly, not through the parameters, so playing
  // a sequence does not force a new lookup.
  if (m_Def.IsValid() && GetChangeCounter() == m_uDefStamp) return m_Def;
  m_Def = GetDBNodeIn(GetDatabase(), m_sDefPath.GetCStr());
  m_uDefStamp = GetChangeCounter();
  m_Blob.Reset();
  return m_Def;
}

void CDBGameLight::SetDef(const CDBNodePtr& definition) {
  CDBURL url;
  if (!url.SetFromNode(definition)) return;
  // Setting the parameter moves the change counter, so the stamp has to be read after it; with an
  // earlier stamp the next GetDef would resolve the path again.
  SetString("def", url.ToString().GetCStr());
  m_Def = definition;
  m_uDefStamp = GetChangeCounter();
  m_uStep = 0;
  m_Blob.Reset();
}

void CDBGameLight::SetRange(float radius) {
  m_fRadius = radius < kMinRange ? kMinRange : (radius > kMaxRange ? kMaxRange : radius);
}

void CDBGameLight::Draw(float clock, CGameWorld* world, CDrawBase* drawer, const Vec2& scale, const Vec2& offset) {
  // Comes before the world and drawer checks, so a sequence advances even when nothing is painted.
  if (m_bUseDef) {
    ApplySequence(clock);
  } else {
    m_Blob = BoxBlob(m_Def, m_bDark);
  }
  if (!world || !drawer) return;
  const float intensity = GetIntensity(*world);
  if (intensity <= 0.0f) return;
  // A bright light carries the intensity in alpha and halves its colour, so a component of 2 gives
  // full strength and the colour's own alpha is ignored. A dark light keeps its colour unchanged;
  // the intensity only decides whether it is painted.
  const Color4 c = m_bDark ? m_Color : Color4{intensity, m_Color.r * 0.5f, m_Color.g * 0.5f, m_Color.b * 0.5f};
  drawer->m_uColor0 = MakeDrawColor(Clamp01(c.a), Clamp01(c.r), Clamp01(c.g), Clamp01(c.b));
  drawer->m_iAlign = kAlignCentre;
  // SetDef and GetDef forget the image, and a sequence that applies no step, as at clock 0, does
  // not set it again.
  if (!m_Blob.Get()) m_Blob = DefaultBlob(false);
  const float width = 2.0f * m_fRadius * scale.x;
  const SDrawIntRect& canvas = drawer->m_rcScreen;
  const float height = canvas.w != 0 ? width * static_cast<float>(canvas.h) / static_cast<float>(canvas.w) : width;
  drawer->DrawTileAt(m_Blob.Get(), 0, 0, m_vPosition.x * scale.x + offset.x, m_vPosition.z * scale.y + offset.y, width,
                     height);
}

void CDBGameLight::ApplySequence(float clock) {
  const CDBNodePtr definition = GetDef();
  const u32 count = definition.GetChildCount();
  if (count == 1) {
    ApplyStep(definition, definition.GetChild(0).GetNode());
    return;
  }
  // Without time passing the light keeps what it shows.
  if (clock <= 0.0f) return;
  CPlatform* platform = CPlatform::Get();
  IRandom* random = platform ? platform->GetRandom() : nullptr;
  float t = clock;
  while (true) {
    // With 0.1 left and a clock of 0.25 the time left becomes -0.15, so 0.15 carries over; a next
    // step of length 0.2 then has 0.05 left and is the one shown.
    m_vDuration.x -= t;
    CDBNode* step = definition.GetChild(m_uStep).GetNode();
    if (m_vDuration.x > 0.0f) {
      ApplyStep(definition, step);
      return;
    }
    // The step is over: the next one takes the overshoot.
    ++m_uStep;
    t = -m_vDuration.x;
    step = definition.GetChild(m_uStep).GetNode();
    if (!step) {
      m_uStep = 0;
      step = definition.GetChild(0).GetNode();
      if (!step) return;
    }
    const CDBGameLight* light = KindCast<CDBGameLight>(step);
    const Vec2 range = light ? light->m_vDuration : Vec2{};
    const float length = random ? random->RandRangeF(range.x, range.y) : range.x;
    m_vDuration = Vec2{length, length};
    // Going round again needs a step longer than 0.0001 seconds, which uses up part of the clock,
    // so the walk ends. Steps of duration 0 would otherwise hand on the same overshoot forever.
    if (!(length > kShortestStep && t > 0.0f)) {
      ApplyStep(definition, step);
      return;
    }
  }
}

void CDBGameLight::ApplyStep(const CDBNodePtr& definition, CDBNode* step) {
  const CDBGameLight* light = KindCast<CDBGameLight>(step);
  if (!light) return;
  // Past the last child the first one follows, so a blending last step leads back to the start of
  // the sequence.
  CDBNode* following = definition.GetChild(m_uStep + 1).GetNode();
  if (!following) following = definition.GetChild(0).GetNode();
  const CDBGameLight* next = KindCast<CDBGameLight>(following);
  const float length = m_vDuration.y;
  if (!light->m_bLerp || !next || !(length > kShortestStep)) {
    m_Color = light->m_Color;
    m_fRadius = light->m_fRadius;
  } else {
    // Runs from 0 at the start of the step to 1 at its end: with 0.05 left of 0.2 it is 0.75,
    // three quarters of the way to the next step.
    const float f = 1.0f - m_vDuration.x / length;
    m_Color.a = light->m_Color.a + (next->m_Color.a - light->m_Color.a) * f;
    m_Color.r = light->m_Color.r + (next->m_Color.r - light->m_Color.r) * f;
    m_Color.g = light->m_Color.g + (next->m_Color.g - light->m_Color.g) * f;
    m_Color.b = light->m_Color.b + (next->m_Color.b - light->m_Color.b) * f;
    m_fRadius = light->m_fRadius + f * (next->m_fRadius - light->m_fRadius);
  }
  m_bDark = light->m_bDark;
  m_Blob = BoxBlob(CDBNodePtr(step), m_bDark);
}

float CDBGameLight::GetIntensity(CGameWorld& world) {
  const u32 key = CWorldGrid::KeyFromPoint(m_vPosition.x, m_vPosition.z);
  const bool indoor = (world.m_Grid.FindCell(key).m_uFlags & CWorldGrid::kCellIndoors) != 0;
  m_uCellClass = indoor ? kCellIndoor : kCellOutdoor;
  float intensity = 1.0f;
  if (indoor && !world.m_WorldLighting.IsIndoorsZone()) intensity = world.m_WorldLighting.GetIndoorFactor();
  // Channels count from 1, so 0 leaves the intensity alone just as -1 does.
  if (m_iChannel >= 1 && m_iChannel <= static_cast<i32>(CGameWorld::kChannelCount)) {
    intensity *= world.GetChannelValueAt(static_cast<u32>(m_iChannel), m_vPosition);
  }
  return intensity;
}

}  // namespace vost
