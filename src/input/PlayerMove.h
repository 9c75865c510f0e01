#pragma once

// SPlayerMove: the local player's move for one tick, the one input step
// between the controls and the player. The keyboard (through the camera's
// axes), the touch move stick and the gamepad each ask for a move or a stop
// as they are read during the tick; the value keeps what the player would
// be left with had each been applied in turn, and the play session applies
// it once a tick, before the world moves, and empties it
// (gameworld/PlaySession.h). A move whose direction has no length along the
// ground is no move, for the player as for every character, which shares
// Moves and GroundDirection.
//
// A plain value, held by the game input (CGameInput::GetPlayerMove) from
// one tick to the next. Main thread only.

#include "foundation/Matrix.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

struct SKeyboardMove;

struct SPlayerMove {
  /// Nothing asked: the player keeps its move; its move stopped; a move.
  enum EKind : u8 { kKeep = 0, kStop = 1, kMove = 2 };
  /// A direction shorter than this (squared) moves nothing.
  static constexpr float kMinLength = 0.001f;
  /// Nor does one with no more than this (squared) along the ground.
  static constexpr float kMinGround = 0.0001f;
  /// The keys' walk, as a share of the full move.
  static constexpr float kHalfSpeed = 0.5f;
  /// A screen axis on the ground within this angle (its sine, about a
  /// degree) of a world axis is taken as that axis by the keys: a wall that
  /// far off square looks square, and a chase camera's bearing comes out a
  /// hair off the axis it was set along.
  static constexpr float kSquareSine = 0.0175f;

  /// Whether `direction` moves a character.
  static bool Moves(const Vec3& direction);
  /// The unit direction along the ground that `direction`, which moves,
  /// points a character in.
  static Vec3 GroundDirection(const Vec3& direction);

  /// A move along `direction` at `amount`; nothing when it does not move.
  void Move(const Vec3& direction, float amount);
  /// The move stopped; a direction asked for before in the tick stays
  /// the player's.
  void Stop();
  /// The keys' move through `view`'s axes (the world's without a view),
  /// each squared to the world's axes within kSquareSine, so that a key
  /// held square to a wall on the screen meets it head-on: a stop when no
  /// key is held; nothing when the keys point along the view's depth alone.
  void MoveByKeys(const SKeyboardMove& keys, const Matrix43* view);
  /// The direction the player moves in once the value is applied, given
  /// its `current` one.
  Vec3 DirectionOr(const Vec3& current) const;
  /// The value, which is left empty (kKeep).
  SPlayerMove Take();

  EKind m_eKind = kKeep;
  Vec3 m_vDirection;
  float m_fAmount = 0.0f;
};

}  // namespace vost
