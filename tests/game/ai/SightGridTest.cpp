// The world's sight grid answers what a walk of the active list would, in
// its order: every character within the range is in the answer whatever
// happened since the last sort (a move within the slack, a jump beyond it, a
// character that joined or left the list), and only a jump or a change of
// the list sorts the characters again.

#include "PerceptionFixtures.h"

#include <cmath>
#include <random>
#include <vector>

namespace vost::test {
namespace {

class SightGridTest : public PerceptionFixture {
 protected:
  /// What the look's walk of the active list would keep: the characters
  /// whose sight point is within `range` of `centre`, in the list's order.
  std::vector<CGameCharacter*> Walk(const Vec3& centre, float range) const {
    std::vector<CGameCharacter*> found;
    for (CWorldObject* object = m_pWorld->GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
      CGameCharacter* character = KindCast<CGameCharacter>(object);
      if (character && (character->GetSightPoint() - centre).LengthSquared() <= range * range)
        found.push_back(character);
    }
    return found;
  }
  /// The grid's answer cut to the range, as the look cuts it.
  std::vector<CGameCharacter*> Near(const Vec3& centre, float range) {
    TArray<CGameCharacter*> near;
    m_pWorld->m_SightGrid.FindNear(*m_pWorld, centre, range, near);
    std::vector<CGameCharacter*> found;
    CGameCharacter* last = nullptr;
    for (CGameCharacter* character : near) {
      EXPECT_NE(character, last) << "each character once";
      last = character;
      if ((character->GetSightPoint() - centre).LengthSquared() <= range * range) found.push_back(character);
    }
    return found;
  }
  /// Moves the character as the game does: its local place, then its world
  /// transform composed.
  static void Move(CGameCharacter& character, const Vec3& to) {
    Matrix43 transform = kMatrix43Identity;
    transform.rows[3] = to;
    character.GetSpatial()->SetLocalTransform(transform);
    character.UpdateTransform(nullptr, 0);
  }
  void ExpectSameAsTheWalk(u32 seed) {
    std::mt19937 draws(seed);
    std::uniform_real_distribution<float> place(-30.0f, 30.0f);
    for (u32 q = 0; q < 60; ++q) {
      const Vec3 centre{place(draws), kEyes, place(draws)};
      for (float range : {0.5f, 10.0f, 15.0f, 20.0f}) ASSERT_EQ(Near(centre, range), Walk(centre, range)) << q;
    }
  }
};

TEST_F(SightGridTest, AnswersAsTheWalkOfTheListThroughMovesJoinsAndLeaves) {
  std::mt19937 draws(7);
  std::uniform_real_distribution<float> place(-25.0f, 25.0f);
  std::vector<CGameCharacter*> crowd;
  for (u32 i = 0; i < 40; ++i) {
    CGameCharacter& c = Live(i % 3 ? kFactionBandit : kFactionArtemis, {place(draws), 0, place(draws)});
    Move(c, c.GetPosition());
    crowd.push_back(&c);
  }
  ExpectSameAsTheWalk(1);
  CSightGrid& grid = m_pWorld->m_SightGrid;
  const u32 sorts = grid.GetSortCount();

  // Steps within the slack leave the sort alone; the answers still match.
  for (CGameCharacter* c : crowd) Move(*c, c->GetPosition() + Vec3{0.3f, 0, -0.45f});
  ExpectSameAsTheWalk(2);
  EXPECT_EQ(grid.GetSortCount(), sorts);

  // One jump beyond it sorts again, once.
  Move(*crowd[5], {24.0f, 0, -24.0f});
  ExpectSameAsTheWalk(3);
  EXPECT_EQ(grid.GetSortCount(), sorts + 1);

  // Leaving and joining the list (the joiner goes to its end).
  m_pWorld->DetachObject(crowd[9]);
  ExpectSameAsTheWalk(4);
  m_pWorld->AttachObject(crowd[9]);
  Live(kFactionBandit, {0.5f, 0, 0.5f});
  ExpectSameAsTheWalk(5);
  EXPECT_EQ(grid.GetSortCount(), sorts + 3);

  // As the world's tick does.
  grid.Invalidate();
  ExpectSameAsTheWalk(6);
  EXPECT_EQ(grid.GetSortCount(), sorts + 4);
}

}  // namespace
}  // namespace vost::test
