#pragma once

// CDBComboSpecialDef ("combo_special_def", "dbCS"): a combo power (a
// "special" in the data), a timed power the player fires from an unlocked
// slot of the combo meter
// (items/ComboState.h). It binds "cooldown" and "duration" (seconds),
// "player_fx" (the URL of the effect played on the player), "name" (the
// special's kind and display name) and "desc"; its child box "icon" is the
// picture the HUD shows. The effect node is resolved when the special is
// loaded into a slot (ResolvePlayerFx) and kept here.
//
// Every special is a child of "/game.combo.specials"; GetAll lists them.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBManager;

class CDBComboSpecialDef : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr const char* kListPath = "/game.combo.specials";

  /// "cooldown" and "duration" (0), "player_fx", "name" and "desc" (empty).
  CDBComboSpecialDef();
  TSmartPtr<CDBNode> Allocate() const override;

  /// Hands the record to `database`'s registry.
  static void Register(CDBManager& database);

  /// The children of `database`'s "/game.combo.specials" that are
  /// specials, in child order; others are skipped.
  static TArray<TSmartPtr<CDBComboSpecialDef>> GetAll(CDBManager* database);
  /// Those of GetAll whose cooldown is above 0.
  static TArray<TSmartPtr<CDBComboSpecialDef>> GetWithCooldown(CDBManager* database);

  /// The child "icon"; null without one.
  CDBNodePtr GetIcon();
  /// Resolves "player_fx" from the database root into the kept effect; an
  /// empty URL leaves the effect as it was.
  void ResolvePlayerFx();
  const CDBNodePtr& GetPlayerFx() const { return m_PlayerFx; }

  float m_fCooldown = 0.0f;
  float m_fDuration = 0.0f;
  String m_sPlayerFx;
  String m_sName;
  String m_sDesc;

 private:
  CDBNodePtr m_PlayerFx;
};

}  // namespace vost
