#pragma once

// CAnimManager: the registry and owner of the UI's sprite animations. It
// knows the channel kinds (names, ids, raw defaults, curve-view colours and
// unit conversions) and the interpolators, and owns one group player per
// group of the subtree it is bound to ("/game.ui.anim").
//
// Whoever runs the frame creates it, binds it once, updates it every tick and
// makes it the current manager (SetCurrent): the evaluation of channels and
// the curve view look their tables up through GetCurrent. The tables are
// filled by the constructor and never change. Channel and interpolation names
// the tables lack fall back silently: a channel name to id 1 (alpha), an
// interpolation name to the linear curve. Every channel of the system
// interpolates linearly: only id 0 ("linear") has an interpolator.
//
// Counted; owns its players, interpolators and their curves. Main thread
// only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Vector.h"

namespace vost {

class CAnimCurve;
class CAnimPlayer;

/// A channel kind.
struct SAnimChannelDesc {
  /// Shown by the curve view.
  String m_sName;
  /// Raw value used where a channel has no key to start from, or is missing.
  Vec3 m_vDefault;
  /// Curve-view colour (drawer colour word).
  u32 m_uColor = 0;
  /// 0 none, 1 percent, 2 UI units, 3 degrees (AnimConvertByMode).
  u32 m_uConversion = 0;
  u32 m_uChannelId = 0;
};

/// A named curve; owns the curve.
class CAnimInterpolator : public CRefObject {
 public:
  /// Takes `curve` (may be null: Curve then answers the linear curve).
  CAnimInterpolator(const char* name, CAnimCurve* curve) : m_sName(name), m_pCurve(curve) {}
  ~CAnimInterpolator() override;
  CAnimInterpolator(const CAnimInterpolator&) = delete;
  CAnimInterpolator& operator=(const CAnimInterpolator&) = delete;

  const CAnimCurve& GetCurve() const;

  String m_sName;
  CAnimCurve* m_pCurve;
};

/// Raw to drawer units: 0 none, 1 times 0.01, 2 times the UI scale, 3 degrees
/// to radians by 0.017452778 (the code's 3.1415 / 180) wrapped into
/// [0, 6.283]. Other modes change nothing.
Vec3 AnimConvertByMode(u32 mode, const Vec3& value);
/// One component of mode 3.
float AnimDegreesToTurn(float degrees);

class CAnimManager : public CRefObject {
 public:
  enum EAnimChannel : u32 {
    kChannelScale = 0,
    kChannelAlpha = 1,
    kChannelRotation = 2,
    kChannelPosition = 3,
  };

  /// A new manager with one count; null when it cannot be made.
  static TSmartPtr<CAnimManager> Create();
  /// Drops the count `manager` holds and clears it.
  static void Release(TSmartPtr<CAnimManager>& manager);
  using CRefObject::Release;

  /// The manager the evaluation and the curve view use; null for none. The
  /// owner sets it; a manager being destroyed clears it when it is current.
  static void SetCurrent(CAnimManager* manager);
  static CAnimManager* GetCurrent();

  CAnimManager();
  ~CAnimManager() override;
  CAnimManager(const CAnimManager&) = delete;
  CAnimManager& operator=(const CAnimManager&) = delete;

  /// One group player per child of `node` that is not an animation and
  /// whose group binds at least one sprite, appended to the players in
  /// child order. Binding again appends again. A null node binds nothing.
  void Bind(const CDBNodePtr& node);
  /// Every player's Update, in list order.
  void Update(float dt);

  /// The name's channel id; 1 for a name the table lacks.
  u32 FindChannelId(const String& name) const;
  /// The kind stored under the name's channel id, else the "Error" kind.
  const SAnimChannelDesc& FindChannelKind(const String& name) const;
  /// The kind stored under `id`, else the "Error" kind.
  const SAnimChannelDesc& GetChannelKind(u32 id) const;
  /// The curve of the interpolator under the name's id (0 for a name the
  /// table lacks), else of the default interpolator.
  const CAnimCurve& FindInterpolator(const String& name) const;
  /// `raw` converted by the conversion mode of the kind under `id`.
  Vec3 ConvertValue(u32 id, const Vec3& raw) const;
  /// The raw default of the kind under `id`; (0, 0, 0) for none.
  Vec3 GetDefault(u32 id) const { return GetChannelKind(id).m_vDefault; }

  u32 GetPlayerCount() const { return m_aPlayers.GetCount(); }
  CAnimPlayer* GetPlayer(u32 index) const;

 private:
  using NameTable = TMap<String, u32, TStdHashString<7>, TStdAllocator<256, 64>, TCaseBlindCompare<String>>;

  void AddChannelKind(u32 id, const char* name, const Vec3& def, u32 color, u32 conversion);

  NameTable m_ChannelNames;
  NameTable m_InterpolationNames;
  TMap<u32, SAnimChannelDesc, TStdHash<8, u32>> m_ChannelKinds;
  TMap<u32, TSmartPtr<CAnimInterpolator>, TStdHash<8, u32>> m_Interpolators;
  TSmartPtr<CAnimInterpolator> m_spDefaultInterpolator;
  SAnimChannelDesc m_ErrorKind;
  TArray<TSmartPtr<CAnimPlayer>> m_aPlayers;

  static CAnimManager* ms_pCurrent;
};

}  // namespace vost
