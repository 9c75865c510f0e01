#pragma once

// Noises the AI hears. Anything that makes a sound a character should react
// to (a shot, an effect with a noise radius, footsteps) owns a CNoiseSource,
// fills it in and adds it to its game world's CNoiseList each time the sound
// is made. Once per world update the list is propagated: each noise added
// since the last update is weakened by its own decay, compared with the
// world's ambient noise level and sent as a WMsg_Noise to every listener
// within its reach that hears it over that level and is not cut off by a
// wall. A noise is propagated on exactly one update: the next one finds it
// spent and takes it off the list.
//
// Listeners are the world objects whose collision nodes carry the hearing
// mask (2) and overlap the noise's sphere; each hears the loudness falling
// off linearly from the noise's position to its own, and a source never
// hears its own noise.
//
// Sources are embedded by value in their owners (weapons, effects,
// characters) and linked intrusively: adding and propagating allocate
// nothing but the listener lists, whose storage the list keeps for the next
// noise. A source leaves its list when it is spent, when the list is
// cleared or when it is destroyed; the list owns none of them and must be
// cleared before its sources die with it. Listeners may add, re-add or
// destroy sources while a propagation delivers its messages. Main thread
// only.

#include "foundation/Array.h"
#include "foundation/LinkedList.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CGameWorld;
class CNoiseSource;
class CSGCamera;
class CWorldObject;

/// A source's place in a noise list.
class CNoiseListNode : public TLinkedListNode<CNoiseSource> {
 public:
  CNoiseListNode() = default;
};

class CNoiseSource : public CNoiseListNode {
 public:
  /// Kind 4, at the origin, pointing up, every parameter 1 but the decay
  /// factor (0: the noise does not weaken), no source object.
  CNoiseSource() = default;
  /// Leaves its list.
  ~CNoiseSource() override;

  /// Whether the noise is still to be heard: a fresh noise ages to its
  /// duration and is; a spent one leaves its list and is not.
  virtual bool Tick();
  /// Noises draw nothing.
  virtual void Draw(CSGCamera* /*camera*/) {}

  /// Leaves the list the source is in (a propagation under way goes on with
  /// the next source); nothing when it is in none.
  void Leave();

  /// Seconds; set to the duration by the first tick after the noise was
  /// added.
  float m_fAge = 0.0f;
  /// Passed on to the listeners.
  u32 m_uKind = 4;
  Vec3 m_vPosition;
  /// Passed on to the listeners.
  Vec3 m_vDirection{0, 1, 0};
  /// The farthest a listener hears the noise, before decay.
  float m_fRadius = 1.0f;
  /// The loudness at the position, before decay.
  float m_fLoudness = 1.0f;
  float m_fDuration = 1.0f;
  /// The noise reaches 1 - age x decay factor x decay rate of its loudness
  /// and radius.
  float m_fDecayFactor = 0.0f;
  float m_fDecayRate = 1.0f;
  /// The object that made the noise; it never hears it.
  TWeakPtr<CWorldObject> m_Source;
};

class CNoiseList : public TLinkedList<CNoiseSource> {
 public:
  /// The collision mask of the nodes that hear.
  static constexpr u32 kHearingMask = 2;
  /// Noises and listeners are compared this far above their positions.
  static constexpr float kEarHeight = 5.0f;
  /// The source id of a noise whose object is gone.
  static constexpr u32 kNoSource = 0xFFFFFFFF;

  CNoiseList() = default;
  ~CNoiseList() { Clear(); }

  /// Empty, in `world` (whose collision world finds the listeners and whose
  /// grid the walls; null: propagation delivers nothing).
  void Init(CGameWorld* world);
  /// Takes every source off the list; the sources live on.
  void Clear();
  /// (Re)starts the noise: age 0, at the end of this list (leaving the list
  /// it was in).
  void Add(CNoiseSource& source);
  /// Ticks every source in list order and sends each live noise, heard at
  /// least at `threshold`, to its listeners with `dt` as the time step.
  void Propagate(float dt, float threshold);
  /// Every source's Draw.
  void DrawAll(CSGCamera* camera);

  CGameWorld* GetWorld() const { return m_pWorld; }

 private:
  friend class CNoiseSource;

  /// One live noise to its listeners.
  void Deliver(const CNoiseSource& source, float dt, float threshold);

  CGameWorld* m_pWorld = nullptr;
  /// The next source of a propagation in progress, kept past sources that
  /// leave or move meanwhile.
  CNoiseSource* m_pCursor = nullptr;
  /// The listeners of the noise being delivered: found, then by id.
  TArray<CWorldObject*> m_apFound;
  TArray<u32> m_auListeners;
};

}  // namespace vost
