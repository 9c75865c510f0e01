#pragma once

// CDBFXPuppet_BlendTreeInputs ("puppet_input", "dbPB"): the database node a
// character definition names as its "blend_tree". It holds the continuous
// input channels of a character's blend tree (stance, movement, aim, reload,
// death and the others of EPuppetChannel), each a value and the range the
// tree maps it from, and five tuning values of the puppet's gait; its child
// "ROOT" is the blend tree itself.
//
// Every channel c is four parameters bound to the members, c, c_min and
// c_max (reals) and c_wrap (bool), registered after the tuning reals
// "slow_walk_t" 0.5, "fast_walk_t" 0.25, "run_t" 0.25, "move_acceleration"
// 100 and "move_turn_choke" 1/120. Every range is 0 to 1 but "melee"'s, 0 to
// 3. Reading the node or copying it into a clone fills the members, and a
// blend node that keeps a channel's value object reads what the puppet
// writes into the member.
//
// Each puppet works on a clone of its definition's node (Allocate and
// Assign), so channel values are per character. Database node: ownership
// and thread rules of CDBNode (main thread).

#include "database/DBNode.h"
#include "foundation/ClassRecord.h"
#include "foundation/Types.h"

#include <new>

namespace vost {

class CDBManager;

/// The channels, in the order of their members and registration.
enum EPuppetChannel : u32 {
  kChannelStance,
  kChannelMoveSpeed,
  kChannelMove,
  kChannelMoveYaw,
  kChannelRotateLower,
  kChannelReload,
  kChannelWeapon,
  kChannelHeavy,
  kChannelGrenade,
  kChannelMelee,
  kChannelAiming,
  kChannelAimYaw,
  kChannelAimPitch,
  kChannelCover,
  kChannelDeathType,
  kChannelDeathYaw,
  kChannelDeathTime,
  kChannelKillYaw,
  kChannelKOType,
  kChannelKOYaw,
  kChannelLookTime,
  kChannelSubmerged,
  kChannelEmergeTime,
  kChannelChargeProgress,
  kChannelCount
};

class CDBFXPuppet_BlendTreeInputs : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// One channel's range, which the tree maps its value from.
  struct SChannel {
    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
    bool m_bWrap = false;
  };

  /// The channel names, in channel order.
  static const char* const kChannelNames[kChannelCount];

  /// Registers the tuning reals, then each channel's four parameters.
  CDBFXPuppet_BlendTreeInputs();
  TSmartPtr<CDBNode> Allocate() const override;

  /// The values start a cache line (m_afValues): the node is aligned so,
  /// from the language's aligned blocks rather than the nodes' slots.
  static void* operator new(size_t size, std::align_val_t alignment);
  static void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept;
  static void operator delete(void* object, size_t size, std::align_val_t alignment) noexcept;

  /// Hands the record to `database`'s registry.
  static void RegisterKind(CDBManager& database);

  float GetChannel(EPuppetChannel channel) const { return m_afValues[channel]; }
  void SetChannel(EPuppetChannel channel, float value) { m_afValues[channel] = value; }

  // What a puppet's tick writes and its tree reads, together from a line's
  // start: the values and the gait's tuning in 116 bytes, two lines; the
  // ranges (read when a tree is set up) after them.
  alignas(64) float m_afValues[kChannelCount] = {};
  /// Per-update fractions by which the gait approaches running, walking and
  /// the speed.
  float m_fRunT = 0.25f;
  float m_fSlowWalkT = 0.5f;
  float m_fFastWalkT = 0.25f;
  /// The rise of the movement amount per second.
  float m_fMoveAcceleration = 100.0f;
  /// The loss of speed factor per degree of turn beyond 45.
  float m_fMoveTurnChoke = 1.0f / 120.0f;
  SChannel m_aChannels[kChannelCount];
};

}  // namespace vost
