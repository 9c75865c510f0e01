// The player's move of a tick: what the controls ask for in turn leaves the
// player as each write applied in turn would have, and the keys turn
// through the camera's axes.

#include "characters/GameCharacter.h"
#include "gameworld/PlaySession.h"
#include "input/KeyboardMove.h"
#include "input/PlayerMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vost::test {
namespace {

/// One write of the controls: a stop, or a move along a direction.
struct SMoveWrite {
  bool stop;
  Vec3 direction;
  float amount;
};

TEST(PlayerMoveTest, TheTicksMoveLeavesThePlayerAsTheWritesInTurnWould) {
  const SMoveWrite kStop{true, {}, 0.0f};
  const SMoveWrite kRight{false, {1, 0, 0}, 1.0f};
  const SMoveWrite kSlant{false, {3, 5, 4}, 0.5f};
  // Too short, and straight up: no move for any character.
  const SMoveWrite kTiny{false, {0.01f, 0, 0.01f}, 1.0f};
  const SMoveWrite kUp{false, {0, 1, 0}, 1.0f};
  const std::vector<SMoveWrite> cases[] = {
      {},
      {kStop},
      {kRight},
      {kRight, kStop},
      {kStop, kSlant},
      {kSlant, kTiny},
      {kRight, kUp, kStop},
      {kTiny},
      {kSlant, kStop, kRight, kStop},
  };
  for (u32 i = 0; i < std::size(cases); ++i) {
    // A player already walking somewhere else.
    TSmartPtr<CGameCharacter> direct(new CGameCharacter());
    TSmartPtr<CGameCharacter> merged(new CGameCharacter());
    for (CGameCharacter* player : {direct.Get(), merged.Get()}) player->GetMotion().SetMoveInput(Vec3{0, 0, -2}, 0.25f);
    SPlayerMove move;
    for (const SMoveWrite& write : cases[i]) {
      if (write.stop) {
        direct->GetMotion().StopMove();
        move.Stop();
      } else {
        direct->GetMotion().SetMoveInput(write.direction, write.amount);
        move.Move(write.direction, write.amount);
      }
    }
    EXPECT_EQ(move.DirectionOr(merged->GetMotion().GetMoveDir()), direct->GetMotion().GetMoveDir()) << "case " << i;
    CPlaySession::ApplyMove(move.Take(), *merged);
    EXPECT_EQ(merged->GetMotion().GetMoveAmount(), direct->GetMotion().GetMoveAmount()) << "case " << i;
    EXPECT_EQ(merged->GetMotion().GetMoveDir(), direct->GetMotion().GetMoveDir()) << "case " << i;
    EXPECT_EQ(move.m_eKind, SPlayerMove::kKeep) << "taken";
  }
}

TEST(PlayerMoveTest, TheKeysTurnThroughTheViewAndTheWalkAxisHalvesThem) {
  // Looking straight down: the screen's up is the world's +z.
  Matrix43 view;
  view.rows[0] = Vec3{1, 0, 0};
  view.rows[1] = Vec3{0, 0, 1};
  view.rows[2] = Vec3{0, -1, 0};
  SKeyboardMove keys;
  keys.m_vKeys = Vec3{0, 1, 0};
  SPlayerMove move;
  move.MoveByKeys(keys, &view);
  EXPECT_EQ(move.m_eKind, SPlayerMove::kMove);
  EXPECT_EQ(move.m_vDirection, (Vec3{0, 0, 1}));
  EXPECT_EQ(move.m_fAmount, 1.0f);

  keys.m_bHalfSpeed = true;
  keys.m_vKeys = Vec3{1, 0, 0};
  move.MoveByKeys(keys, nullptr);
  EXPECT_EQ(move.m_vDirection, (Vec3{1, 0, 0})) << "the world's axes without a view";
  EXPECT_EQ(move.m_fAmount, SPlayerMove::kHalfSpeed);

  move.MoveByKeys(SKeyboardMove{}, &view);
  EXPECT_EQ(move.m_fAmount, 0.0f) << "no key stops the move";
}

TEST(PlayerMoveTest, WithinADegreeOfTheWorldsAxesTheKeysWalkExactlyAlongThem) {
  // A view tilted down toward -z (the screen's up) and turned by `turn`
  // radians: its left row and its up row, as a chase camera's.
  struct SCase {
    float turn;
    bool squared;
  } cases[] = {{0.0f, true},     {0.000188f, true}, {-0.000188f, true}, {0.0174f, true},
               {-0.0174f, true}, {0.0176f, false},  {0.3f, false}};
  for (const SCase& c : cases) {
    const float s = std::sin(c.turn);
    const float k = std::cos(c.turn);
    Matrix43 view;
    view.rows[0] = Vec3{-k, 0, -s};
    view.rows[1] = Vec3{-0.8f * s, 0.6f, -0.8f * k};
    view.rows[2] = Vec3{0.6f * s, 0.8f, 0.6f * k};
    for (const Vec3& held : {Vec3{0, 1, 0}, Vec3{1, 0, 0}, Vec3{-1, -1, 0}}) {
      SKeyboardMove keys;
      keys.m_vKeys = held;
      SPlayerMove move;
      move.MoveByKeys(keys, &view);
      const Vec3 left = c.squared ? Vec3{-1, 0, 0} : Vec3{-k, 0, -s};
      const Vec3 up = c.squared ? Vec3{0, 0, -0.8f} : Vec3{-0.8f * s, 0, -0.8f * k};
      const Vec3 expected = left * held.x + up * held.y;
      EXPECT_NEAR(move.m_vDirection.x, expected.x, 1e-6f) << c.turn << " keys " << held.x << " " << held.y;
      EXPECT_NEAR(move.m_vDirection.z, expected.z, 1e-6f) << c.turn << " keys " << held.x << " " << held.y;
      EXPECT_EQ(move.m_vDirection.y, 0.0f);
      if (c.squared) {
        EXPECT_EQ(move.m_vDirection.x * move.m_vDirection.z == 0.0f, held.x == 0.0f || held.y == 0.0f)
            << "exactly on an axis: " << c.turn;
      }
    }
  }
}

}  // namespace
}  // namespace vost::test
