#pragma once

// The script side of a character: the verbs of the script commands
// addressed to it (the console's "signal" line: token 0 "signal", 1 the
// character's name, 2 the verb in any letter case, 3 and 4 its arguments, a
// missing token reading as empty), as a table of verb and handler; the
// placing, ordering and afflicting those verbs share with the rest of the
// game; and the flow scripts' queries. A verb the table does not hold never
// fails: it just does nothing. Words come from scripts, so any of them may
// be empty or wrong. Stateless; main thread.

#include "foundation/Array.h"
#include "foundation/Matrix.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CGameCharacter;
class CGameWorld;
struct CDBCommandCall;

/// A command's words as a verb's handler reads them.
struct SVerbArgs {
  const CDBCommandCall& call;
  const String& first;
  const String& second;
  /// The character's game world; null for a character outside one.
  CGameWorld* world;
};

class CCharacterVerbs {
 public:
  /// The character's answer to the command: 1 done, 0 rejected.
  using Handler = i32 (*)(CGameCharacter& character, const SVerbArgs& args);
  struct SVerb {
    const char* name;
    Handler handler;
  };

  /// AI order modes that scripts give.
  static constexpr i32 kOrderNone = 0;
  static constexpr i32 kOrderGuard = 1;
  static constexpr i32 kOrderFollow = 4;
  static constexpr i32 kOrderUse = 6;
  static constexpr i32 kOrderShoot = 7;

  /// Runs the verb of `call` on `character`: its handler's answer, 1 for a
  /// verb the table does not hold, 0 for fewer than three tokens.
  static i32 Run(CGameCharacter& character, const CDBCommandCall& call);
  /// The table's entry whose name is `verb` in any letter case; null when
  /// none is.
  static const SVerb* Find(const String& verb);
  /// The whole table, `count` entries.
  static const SVerb* GetTable(u32& count);
  /// The order priority a priority word gives ("combat", "investigate",
  /// "guard"; anything else any calm priority).
  static i32 ReadPriority(const String& word);

  /// Puts `character` at the cell of the locator named `name`, facing its
  /// look-at cell (or +x), and gives the transform it took; false when the
  /// name is no locator.
  static bool PlaceAtLocator(CGameCharacter& character, const String& name, Matrix43& transform);
  /// A scripted order of `mode` on the object spawned at the named locator
  /// (follow and shoot fall back to the locator, follow then to a path of
  /// that name); 0 without AI, for an empty name or no target.
  static i32 OrderAtTarget(CGameCharacter& character, i32 mode, const String& name, const String& priority);

  /// A flow script's query, its name in part 1: an "Is" word (any letter
  /// case) answered from the character's state, or "item" with part 2 the
  /// name of an item definition, answered with how many of it the character
  /// carries; 0 for anything else.
  static i32 Query(const CGameCharacter& character, const TArray<String>& parts);
};

}  // namespace vost
