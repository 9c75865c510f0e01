#pragma once

// The profile's share of a character's death, which the character's death
// hands on: the world's score tracker and combo state hear it, then the
// player's kill counters of the profile count it. Main thread only.

namespace vost {

class CDB_profile;
class CGameCharacter;
class WMsg_Damage;

namespace Stats {

/// A character died of `damage`: the victim's world's score tracker hears
/// it first; a kill by the player of someone else counts one
/// "gorran_kills" and one kill of the player's current weapon. The killer
/// is the character the message's sender id names.
void OnCharacterKilled(CDB_profile* profile, CGameCharacter* victim, const WMsg_Damage& damage);

}  // namespace Stats

}  // namespace vost
