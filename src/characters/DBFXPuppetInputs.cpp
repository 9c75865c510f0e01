/*
 * Defines a database node that holds the inputs of a puppet's blend tree. Its constructor ties
 * each property name to a default and a member field, first the movement settings, then four
 * properties for every channel. Allocate makes further nodes through the class's own aligned
 * operator new, and RegisterKind hands the class record to the database.
 */
#include "characters/DBFXPuppetInputs.h"

#include "database/DBManager.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 50 42.
VOST_DEFINE_RTTI(CDBFXPuppet_BlendTreeInputs, "CDBFXPuppet_BlendTreeInputs", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBFXPuppet_BlendTreeInputs, "dbPB", "puppet_input");

// The order matters: a name's position is also its index into m_afValues and m_aChannels.
const char* const CDBFXPuppet_BlendTreeInputs::kChannelNames[kChannelCount] = {
    "stance",     "move_speed", "move",    "move_yaw", "rotate_lower", "reload",    "weapon",      "heavy",
    "grenade",    "melee",      "aiming",  "aim_yaw",  "aim_pitch",    "cover",     "death_type",  "death_yaw",
    "death_time", "kill_yaw",   "ko_type", "ko_yaw",   "look_time",    "submerged", "emerge_time", "charge_progress"};

CDBFXPuppet_BlendTreeInputs::CDBFXPuppet_BlendTreeInputs() {
  SetReal("slow_walk_t", 0.5f, &m_fSlowWalkT);
  SetReal("fast_walk_t", 0.25f, &m_fFastWalkT);
  SetReal("run_t", 0.25f, &m_fRunT);
  SetReal("move_acceleration", 100.0f, &m_fMoveAcceleration);
  SetReal("move_turn_choke", 1.0f / 120.0f, &m_fMoveTurnChoke);
  // For "move" this gives "move", "move_min", "move_max" and "move_wrap"; the range defaults to 0
  // to 1, except melee's, which reaches 3.
  for (u32 i = 0; i < kChannelCount; ++i) {
    const String name(kChannelNames[i]);
    SChannel& channel = m_aChannels[i];
    SetReal(name.GetCStr(), 0.0f, &m_afValues[i]);
    SetReal((name + "_min").GetCStr(), 0.0f, &channel.m_fMin);
    SetReal((name + "_max").GetCStr(), i == kChannelMelee ? 3.0f : 1.0f, &channel.m_fMax);
    SetBool((name + "_wrap").GetCStr(), false, &channel.m_bWrap);
  }
}

// Out of memory, the nothrow form skips the constructor and the returned pointer is null.
TSmartPtr<CDBNode> CDBFXPuppet_BlendTreeInputs::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBFXPuppet_BlendTreeInputs());
}

void* CDBFXPuppet_BlendTreeInputs::operator new(size_t size, std::align_val_t alignment) {
  // Picks the nothrow overload below, whose null must become an exception here, as a throwing
  // operator new may not return null.
  void* object = operator new(size, alignment, std::nothrow);
  if (!object) throw std::bad_alloc();
  return object;
}

void* CDBFXPuppet_BlendTreeInputs::operator new(size_t size, std::align_val_t alignment,
                                                const std::nothrow_t&) noexcept {
  // The leading :: reaches the global operator; without it this overload would call itself.
  return ::operator new(size, alignment, std::nothrow);
}

void CDBFXPuppet_BlendTreeInputs::operator delete(void* object, size_t, std::align_val_t alignment) noexcept {
  // The unsized form: clang declares the sized one only with
  // -fsized-deallocation, and the aligned allocation needs no size back.
  ::operator delete(object, alignment);
}

void CDBFXPuppet_BlendTreeInputs::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

}  // namespace vost
