// Blend trees: one tick. The inputs move towards their targets, the root
// hands a context down, each kind turns what it receives into its children's
// contexts or into weight on a clip slot, and the root applies the slots to
// its animation node. Also the questions the puppets ask: is it playing, is it
// finished, where to sync from.

#include "scenegraph/DBBlendTree.h"

#include "scenegraph/SGAnimation.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vost {

namespace {

constexpr SBlendContext kZeroContext{};
/// Beyond any child count a node can have.
constexpr float kIndexLimit = 1.0e6f;

}  // namespace

// --- The tick ----------------------------------------------------------------------

void CDBBlendTreeNode::Update(float dt) { Tick(dt, m_wpAnimation.Get()); }

void CDBBlendTreeNode::Update(float dt, CSGAnimation& held) {
  // A living node's proxy points back to it alone, so the held node is the
  // link's exactly when the proxies are one.
  const CProxyObject* proxy = m_wpAnimation.GetProxy();
  Tick(dt, proxy && proxy == held.m_pProxy ? &held : m_wpAnimation.Get());
}

void CDBBlendTreeNode::Tick(float dt, CSGAnimation* animation) {
  if (!animation || !m_wpDefinition.Get()) return;

  if (m_bSignalsWritten) {
    for (SBlendSignal& signal : m_aSignals) signal.m_fPeak = signal.m_fSum = 0.0f;
    m_bSignalsWritten = false;
  }

  ForEachAwakeInput([dt](SBlendInput& input) {
    if (input.m_fDuration > 0.0f) {
      // Past its duration, from the tick after the one that passed it, a
      // held input fades by a tenth of its target a tick.
      if (input.m_fElapsed <= input.m_fDuration) {
        input.m_fElapsed += dt;
      } else {
        input.m_fTarget = std::clamp(input.m_fTarget - 0.1f * input.m_fTarget, 0.0f, 1.0f);
      }
    }
    const float step = input.m_fSpeed * dt;
    if (input.m_fCurrent < input.m_fTarget) {
      input.m_fCurrent = std::min(input.m_fCurrent + step, input.m_fTarget);
    } else if (input.m_fCurrent > input.m_fTarget) {
      input.m_fCurrent = std::max(input.m_fCurrent - step, input.m_fTarget);
    }
  });

  // Evaluate's tests all pass here (the weight is 1, the animation and the
  // definition live): they are not asked again, nor the links' proxies read.
  EvaluateBound({1.0f, 1.0f, 0, 0.0f});

  ApplySlots(*animation);
  m_uWeightedSlots = 0;

  u64 asleep = 0;
  ForEachAwakeInput([&asleep](SBlendInput& input) {
    if (input.m_uHoldCount == 0) input.m_fTarget = 0.0f;
    input.m_uHoldCount = 0;
    if (input.m_uIndex < kWatchedInputs && IsAtRest(input)) asleep |= u64{1} << input.m_uIndex;
  });
  m_uAwakeInputs &= ~asleep;
}

void CDBBlendTreeNode::ApplySlots(CSGAnimation& animation) {
  // A slot no play node gave weight holds +0 (set so by the tick before):
  // its clip is stopped, and the slot itself is not read. The resting slots
  // are passed over while their clips stay known at rest, which only a call
  // on the animation node can change: the test is made again after each,
  // and once it fails every slot left is visited.
  const u32 slotCount = m_aClipSlots.GetCount();
  const u32 watched = std::min(slotCount, kWatchedSlots);
  const u32 watchedMask = watched == kWatchedSlots ? ~u32{0} : (u32{1} << watched) - 1u;
  const u32 weighted = m_uWeightedSlots;
  u32 resting = m_uRestingSlots;
  u64 restingClips = m_uRestingSlotClips;
  auto stillResting = [&animation, &resting, &restingClips] {
    if ((animation.GetKnownAtRest() & restingClips) == restingClips) return true;
    resting = 0;
    restingClips = 0;
    return false;
  };
  stillResting();
  u32 visit = (weighted | ~resting) & watchedMask;
  while (visit != 0) {
    const u32 i = static_cast<u32>(std::countr_zero(visit));
    const u32 bit = u32{1} << i;
    visit &= ~bit;
    if ((weighted & bit) != 0) {
      resting &= ~bit;
      ApplySlot(animation, m_aClipSlots[i]);
    } else {
      const i32 clip = SlotClip(i);
      if (clip < 0) {
        resting |= bit;
        continue;
      }
      animation.StopClip(static_cast<u32>(clip));
      if (clip < 64 && (animation.GetKnownAtRest() >> clip & 1u) != 0) {
        resting |= bit;
        restingClips |= u64{1} << clip;
      }
    }
    // Every slot past this one, resting or not, once the test fails.
    if (!stillResting()) visit = watchedMask & ~((bit << 1) - 1u);
  }
  for (u32 i = kWatchedSlots; i < slotCount; ++i) ApplySlot(animation, m_aClipSlots[i]);
  m_uRestingSlots = resting;
  m_uRestingSlotClips = restingClips;
}

[[gnu::always_inline]] inline void CDBBlendTreeNode::ApplySlot(CSGAnimation& animation, SBlendClipSlot& slot) {
  if (slot.m_iClip >= 0) {
    const u32 clip = static_cast<u32>(slot.m_iClip);
    if (slot.m_fWeight <= 0.0f) {
      animation.StopClip(clip);
    } else {
      animation.SetClipWeight(clip, slot.m_fWeight);
      animation.SetClipTimeScale(clip, slot.m_fTimeScale);
      if (slot.m_uSync) animation.SetClipFrame(clip, slot.m_fSyncPosition);
      animation.PlayClip(clip);
    }
  }
  slot.m_fWeight = 0.0f;
}

template <typename Step>
void CDBBlendTreeNode::ForEachAwakeInput(Step step) {
  // The inputs are stepped each on its own: their order does not matter.
  // With none awake the list is not read.
  if (m_uAwakeInputs == 0 && !m_bInputsPastWatched) return;
  const u32 count = m_aInputs.GetCount();
  SBlendInput* inputs = m_aInputs.GetData();
  u64 awake = m_uAwakeInputs;
  if (count < kWatchedInputs) awake &= (u64{1} << count) - 1u;
  for (; awake != 0; awake &= awake - 1u) step(inputs[std::countr_zero(awake)]);
  for (u32 i = kWatchedInputs; i < count; ++i) step(inputs[i]);
}

void CDBBlendTreeNode::Evaluate(const SBlendContext& context) {
  // A node that had no weight and gets none again is skipped with its
  // subtree; asked first, as most of a tree's nodes are skipped each tick.
  if (!(m_Context.m_fWeight > 0.0f) && !(context.m_fWeight > 0.0f)) return;
  // The root link first: it lies in the tick's line, the animation link
  // (a root's alone) does not.
  if (!m_wpRoot.Get() && !m_wpAnimation.Get()) return;
  if (!m_wpDefinition.Get()) return;
  EvaluateBound(context);
}

[[gnu::always_inline]] inline void CDBBlendTreeNode::EvaluateBound(const SBlendContext& context) {
  m_Context = context;
  if (m_bIgnoreTime) {
    m_Context.m_fTimeScale = 1.0f;
    m_Context.m_uSync = 0;
    m_Context.m_fSyncPosition = 0.0f;
  }
  if (m_bTimeScaleBound && m_wpTimeScaleSource.Get()) m_Context.m_fTimeScale *= *m_pTimeScaleValue;
  m_Context.m_fTimeScale *= m_fTimeScaleConst;
  if (m_bTimeSync) {
    m_Context.m_uSync = 1;
    m_Context.m_fSyncPosition = 0.0f;
    ChildSyncTime(m_Context.m_fSyncPosition);
  }

  PropagateKind();

  if (m_iSignal >= 0) {
    CDBBlendTreeNode* root = GetRoot();
    TArray<SBlendSignal>& signals = root->m_aSignals;
    if (static_cast<u32>(m_iSignal) < signals.GetCount()) {
      root->m_bSignalsWritten = true;
      SBlendSignal& signal = signals[static_cast<u32>(m_iSignal)];
      signal.m_fPeak = std::max(signal.m_fPeak, m_Context.m_fWeight);
      signal.m_fSum += m_Context.m_fWeight;
    }
  }
}

void CDBBlendTreeNode::PropagateKind() {
  // Most nodes a tick evaluates are blends (a guard's tick evaluates three
  // for each play node): asked first, before the others' switch.
  if (m_eTickKind == ETickKind::kBlend) [[likely]] {
    static_cast<CDBBlendTreeBlend*>(this)->Propagate();
    return;
  }
  switch (m_eTickKind) {
    case ETickKind::kNode:
      Propagate();
      return;
    case ETickKind::kBlend:
      return;
    case ETickKind::kPlay:
      static_cast<CDBBlendTreePlay*>(this)->Propagate();
      return;
    case ETickKind::kImpulse:
      static_cast<CDBBlendTreeImpulse*>(this)->Propagate();
      return;
  }
}

void CDBBlendTreeNode::EvaluateListedChildren(const SBlendContext& context) {
  const u32 touches = m_uTouches;
  // Evaluating never changes the child list (selecting and pruning happen
  // outside the tick), so the count holds for the loop.
  bool any = false;
  for (u32 i = 0; i < ChildCount(); ++i) {
    if (CDBBlendTreeNode* child = TreeChild(i)) {
      child->Evaluate(context);
      any = true;
    }
  }
  m_bNoTreeChild = !any;
  m_uNoTreeChildTouches = touches;
}

// --- Play kinds --------------------------------------------------------------------

void CDBBlendTreePlay::Propagate() {
  SBlendClipSlot* slot = m_Context.m_fWeight > 0.0f ? WeightSlotAt(m_iClipSlot) : nullptr;
  if (slot) {
    slot->m_fWeight += m_Context.m_fWeight;
    slot->m_fTimeScale = m_Context.m_fTimeScale;
    if (m_Context.m_uSync) {
      slot->m_fSyncPosition = m_Context.m_fSyncPosition;
      slot->m_uSync = 1;
    }
  }
  EvaluateChildren(m_Context);
}

void CDBBlendTreeImpulse::Propagate() {
  // An impulse runs at its own pace: from its second evaluation on it neither
  // inherits time nor offers a sync position.
  m_bTimeSync = false;
  m_bIgnoreTime = true;
  SBlendInput* input = WakeInput(m_iInput);
  if (!input) return;
  m_Context.m_fWeight *= input->m_fCurrent;
  if (input->m_fTarget > kEpsilon && input->m_fCurrent < 0.9999f) m_Context.m_fSyncPosition = 0.0f;
  if (m_Context.m_fWeight < kEpsilon) m_Context.m_fWeight = 0.0f;

  CDBBlendTreePlay::Propagate();

  if (m_Context.m_fWeight <= kEpsilon) {
    m_bStarted = false;
    return;
  }
  if (!(m_bStarted && !m_bSticky && !IsPlaying())) ++input->m_uHoldCount;
  m_bStarted = true;
}

bool CDBBlendTreeImpulse::StaysAtRest(const SBlendContext& context) const {
  const SBlendInput* input = InputAt(m_iInput);
  return input && StaysAtRestWith(context, input->m_fCurrent);
}

bool CDBBlendTreeImpulse::StaysAtRestWith(const SBlendContext& context, float current) const {
  // The state Evaluate and Propagate leave behind when the weight comes out
  // as zero: time ignored, not started, the context's weight, sync and
  // position +0 and its time scale worked out as Evaluate does. A child of
  // its own would be evaluated too, so only leaves qualify. The node's own
  // fields are asked before the time scale's source.
  if (!m_bIgnoreTime || m_bTimeSync || m_bStarted || ChildCount() != 0) return false;
  if (!(context.m_fWeight * current < kEpsilon)) return false;
  const SBlendContext& now = m_Context;
  if (std::bit_cast<u32>(now.m_fWeight) != 0 || now.m_uSync != 0 || std::bit_cast<u32>(now.m_fSyncPosition) != 0) {
    return false;
  }
  float timeScale = 1.0f;
  if (m_bTimeScaleBound && m_wpTimeScaleSource.Get()) timeScale *= *m_pTimeScaleValue;
  timeScale *= m_fTimeScaleConst;
  return std::bit_cast<u32>(now.m_fTimeScale) == std::bit_cast<u32>(timeScale);
}

// --- Blend -------------------------------------------------------------------------

void CDBBlendTreeBlend::Propagate() {
  const float weight = m_Context.m_fWeight;
  if (weight <= kEpsilon) {
    EvaluateChildrenWithout();
    return;
  }
  if (m_wpParamSource.Get()) {
    PropagateByParameter(weight);
  } else {
    PropagateByImpulses(weight);
  }
}

void CDBBlendTreeBlend::EvaluateChildWith(CDBBlendTreeNode* child, u32 index, float weight) {
  SBlendContext context = m_Context;
  context.m_fWeight = weight;
  child->Evaluate(context);
  if (weight > kEpsilon && !child->IgnoresTime()) m_iDominantChild = static_cast<i32>(index);
}

[[gnu::always_inline]] inline void CDBBlendTreeBlend::EvaluateChildNoting(SChildKind& kind, u32 index, float weight) {
  // No weight for a child known to hold none: Evaluate would return at once,
  // and no weight makes no dominant child.
  if (kind.m_bIdle && !(weight > 0.0f)) return;
  EvaluateChildWith(kind.m_pNode, index, weight);
  kind.m_bIdle = !(weight > 0.0f);
  NoteAwake(kind, index);
}

void CDBBlendTreeBlend::EvaluateChildrenWithout() {
  SChildKind* kinds = ChildKinds();
  if (!kinds) {
    EvaluateChildren(kZeroContext);
    return;
  }
  for (u32 i = 0; i < m_aChildKinds.GetCount(); ++i) {
    if (kinds[i].m_pNode) EvaluateKnownWithout(kinds[i], i);
  }
}

void CDBBlendTreeBlend::EvaluateKnownWithout(SChildKind& kind, u32 index) {
  // A child known idle would return at once: it is not called.
  if (kind.m_bIdle) return;
  kind.m_pNode->Evaluate(kZeroContext);
  kind.m_bIdle = true;
  NoteAwake(kind, index);
}

void CDBBlendTreeBlend::NoteRests(SChildKind& kind, u32 index, bool rests) {
  kind.m_bRests = rests;
  // Only the table's entries are counted in the masks (a scratch entry has
  // no table behind it), and only those whose input the root watches.
  const bool inTable = index < m_aChildKinds.GetCount() && &kind == m_aChildKinds.GetData() + index;
  if (!inTable || index >= 64) return;
  const u64 bit = u64{1} << index;
  if (!rests) {
    m_uRestingChildren &= ~bit;
  } else if (kind.m_iInput >= 0 && static_cast<u32>(kind.m_iInput) < kWatchedInputs) {
    m_uRestingChildren |= bit;
    m_uRestingInputs |= u64{1} << kind.m_iInput;
  }
}

const CDBBlendTreeImpulse* CDBBlendTreeBlend::ImpulseOf(const SChildKind& kind) {
  return kind.m_bImpulse ? static_cast<const CDBBlendTreeImpulse*>(kind.m_pNode) : nullptr;
}

CDBBlendTreeBlend::SChildKind CDBBlendTreeBlend::KindOf(CDBBlendTreeNode* child) {
  SChildKind kind;
  kind.m_pNode = child;
  if (const CDBBlendTreeImpulse* impulse = KindCast<CDBBlendTreeImpulse>(child)) {
    kind.m_bImpulse = true;
    kind.m_iInput = impulse->GetInputIndex();
  }
  return kind;
}

void CDBBlendTreeBlend::NoteAwake(SChildKind& kind, u32 index) {
  kind.m_bRests = false;
  // A scratch entry's index may clear the bit of a table's entry that still
  // rests: that child is then visited the long way, which changes nothing.
  if (index < 64) m_uRestingChildren &= ~(u64{1} << index);
}

CDBBlendTreeBlend::SChildKind* CDBBlendTreeBlend::MakeChildKinds() {
  // What the parameter pass kept was for the table before.
  m_uSplitChild = kNoSplit;
  // The table's storage is kept for the next list, so a change of children
  // allocates only when the list grows past it.
  const u32 count = ChildCount();
  if (!m_aChildKinds.SetCount(count)) return nullptr;
  for (u32 i = 0; i < count; ++i) m_aChildKinds[i] = KindOf(TreeChild(i));
  m_uRestingChildren = m_uRestingInputs = 0;
  m_uChildKindsTouches = m_uTouches;
  return m_aChildKinds.GetData();
}

void CDBBlendTreeBlend::SplitByValue(float value, i32 n, i32& i, float& f) const {
  float t = (value + m_fNegatedMinimum) * m_fInverseRange;
  if (m_bWrap) {
    if (t < 0.0f) {
      t += 1.0f;
    } else if (t > 1.0f) {
      t -= 1.0f;
    }
  } else {
    t = std::clamp(t, 0.0f, 1.0f);
  }
  float s = t * static_cast<float>(m_bWrap ? n : n - 1);
  // The value comes from the database: one far outside the range (wrapping
  // moves it by one range only) or not a number must not overflow the index.
  s = std::isnan(s) ? 0.0f : std::clamp(s, -kIndexLimit, kIndexLimit);
  i = static_cast<i32>(s);
  f = std::clamp(s - static_cast<float>(i), 0.0f, 1.0f);
}

void CDBBlendTreeBlend::PropagateByParameter(float weight) {
  // Every child counts here, blend-tree node or not, as the authors number
  // them; the kinds' table has one entry a child.
  SChildKind* kinds = ChildKinds();
  const i32 n = static_cast<i32>(kinds ? m_aChildKinds.GetCount() : ChildCount());
  const float value = *m_pParamValue;
  i32 i = 0;
  float f = 0.0f;
  if (kinds && m_uSplitChild != kNoSplit && std::bit_cast<u32>(value) == m_uSplitValue) {
    // A parameter at rest most ticks, on a child whole: its +0 fraction.
    i = m_uSplitChild;
  } else {
    SplitByValue(value, n, i, f);
    const bool whole = std::bit_cast<u32>(f) == 0 && i >= 0 && i < kNoSplit;
    m_uSplitChild = kinds && whole ? static_cast<u8>(i) : kNoSplit;
    m_uSplitValue = std::bit_cast<u32>(value);
  }
  i32 a = i;
  i32 b = i + 1 < n ? i + 1 : i;
  if (m_bWrap) {
    a = i < n ? i : 0;
    b = i < n ? i + 1 : 1;
    if (b >= n) b = 0;
  }
  float weightA = 1.0f - f;
  float weightB = f;
  if (m_bSnap) {
    const bool nearerB = weightA < weightB;
    weightA = nearerB ? 0.0f : 1.0f;
    weightB = nearerB ? 1.0f : 0.0f;
  }
  m_iDominantChild = -1;
  if (!kinds) {
    for (i32 c = 0; c < n; ++c) {
      const u32 index = static_cast<u32>(c);
      CDBBlendTreeNode* child = TreeChild(index);
      if (!child) continue;
      if (c == a || c == b) {
        EvaluateChildWith(child, index, (c == a ? weightA : weightB) * weight);
      } else {
        child->Evaluate(kZeroContext);
      }
    }
    return;
  }
  for (i32 c = 0; c < n; ++c) {
    const u32 index = static_cast<u32>(c);
    SChildKind& kind = kinds[index];
    if (!kind.m_pNode) continue;
    if (c == a || c == b) {
      EvaluateChildNoting(kind, index, (c == a ? weightA : weightB) * weight);
    } else {
      EvaluateKnownWithout(kind, index);
    }
  }
}

void CDBBlendTreeBlend::PropagateByImpulses(float weight) {
  // Which children are impulses is told by the kinds' table, kept while the
  // child list stays: a tree's root has a dozen, and most of them rest.
  if (SChildKind* kinds = ChildKinds()) {
    // While every input of the children known at rest sleeps, they are
    // passed over without a read of their entries.
    const u64 asleep = (AwakeInputsOf(*GetRoot()) & m_uRestingInputs) == 0 ? m_uRestingChildren : 0;
    PropagateByImpulsesWith(
        weight, m_aChildKinds.GetCount(), [kinds](u32 i) -> SChildKind& { return kinds[i]; }, asleep);
    return;
  }
  // A table that could not be stored: each child's kind asked where needed,
  // nothing known of it.
  SChildKind scratch;
  PropagateByImpulsesWith(
      weight, ChildCount(),
      [this, &scratch](u32 i) -> SChildKind& {
        scratch = KindOf(TreeChild(i));
        return scratch;
      },
      0);
}

template <typename Visit>
void CDBBlendTreeBlend::ForEachChildBut(u32 count, u64 skip, Visit visit) {
  // Most of a root's children rest most ticks: the loop steps over the set
  // bits of those left rather than testing each index.
  const u32 first = std::min(count, u32{64});
  u64 left = (first == 64 ? ~u64{0} : (u64{1} << first) - 1u) & ~skip;
  for (; left != 0; left &= left - 1u) visit(static_cast<u32>(std::countr_zero(left)));
  for (u32 i = 64; i < count; ++i) visit(i);
}

template <typename KindAt>
void CDBBlendTreeBlend::PropagateByImpulsesWith(float weight, u32 count, KindAt kindAt, u64 asleep) {
  // An input missing from the root gives no weight and leaves its impulse to
  // Evaluate.
  // An input asleep is at rest, its current +0: it is not read.
  const CDBBlendTreeNode& root = *GetRoot();
  auto currentOf = [&root](const SChildKind& kind, float& current) {
    return CurrentOfInput(root, kind.m_iInput, current);
  };
  // A child in `asleep` rests with its input asleep: its current is +0, and
  // the loops visit only the others, in order.
  float sum = 0.0f;
  ForEachChildBut(count, asleep, [&](u32 i) {
    float current = 0.0f;
    if (currentOf(kindAt(i), current) && current >= kEpsilon) sum += current;
  });
  // Impulses asking for more than the whole share it; what they leave goes to
  // the other children.
  const float k = sum > 1.0f ? 1.0f / sum : 1.0f;
  sum = std::clamp(sum, 0.0f, 1.0f);
  m_iDominantChild = -1;
  const float impulseWeight = k * weight;
  const SBlendContext impulseContext{impulseWeight, m_Context.m_fTimeScale, m_Context.m_uSync,
                                     m_Context.m_fSyncPosition};
  // A resting child with a +0 current stays at rest while this holds.
  const bool restsAsleep = impulseWeight * 0.0f < kEpsilon;
  ForEachChildBut(count, restsAsleep ? asleep : 0, [&](u32 i) {
    SChildKind& kind = kindAt(i);
    const CDBBlendTreeImpulse* impulse = ImpulseOf(kind);
    float current = 0.0f;
    if (currentOf(kind, current)) {
      // Known at rest: only the weight test of StaysAtRestWith is left, and
      // the impulse's own fields are not read.
      if (kind.m_bRests && impulseWeight * current < kEpsilon) return;
      if (impulse->StaysAtRestWith(impulseContext, current)) {
        NoteRests(kind, i, !impulse->HasTimeScaleSource());
        return;
      }
    }
    if (kind.m_pNode) EvaluateChildNoting(kind, i, impulse ? impulseWeight : (1.0f - sum) * weight);
  });
}

// --- Questions ---------------------------------------------------------------------

bool CDBBlendTreeNode::ChildSyncTime(float& out) {
  for (u32 i = 0; i < ChildCount(); ++i) {
    CDBBlendTreeNode* child = TreeChild(i);
    if (child && child->GetSyncTime(out)) return true;
  }
  return false;
}

bool CDBBlendTreeNode::GetSyncTime(float& out) {
  if (m_bIgnoreTime || !(m_Context.m_fWeight > 0.0f)) return false;
  return ChildSyncTime(out);
}

bool CDBBlendTreeBlend::GetSyncTime(float& out) {
  CDBBlendTreeNode* dominant = m_iDominantChild >= 0 ? TreeChild(static_cast<u32>(m_iDominantChild)) : nullptr;
  return dominant && dominant->GetSyncTime(out);
}

bool CDBBlendTreePlay::GetSyncTime(float& out) {
  if (m_bIgnoreTime || !(m_Context.m_fWeight > 0.0f)) return false;
  if (m_iClipSlot < 0) return ChildSyncTime(out);
  const CSGAnimation* animation = GetRoot()->GetAnimation();
  const i32 clip = GetClipIndex();
  out = animation && clip >= 0 ? animation->GetClipTime(static_cast<u32>(clip)) : 0.0f;
  return true;
}

bool CDBBlendTreeNode::AnyChildPlaying() {
  for (u32 i = 0; i < ChildCount(); ++i) {
    CDBBlendTreeNode* child = TreeChild(i);
    if (child && child->IsPlaying()) return true;
  }
  return false;
}

bool CDBBlendTreeNode::IsPlaying() { return AnyChildPlaying(); }

bool CDBBlendTreePlay::IsPlaying() {
  if (m_iClipSlot >= 0 && m_Context.m_fWeight > kEpsilon) {
    const CSGAnimation* animation = GetRoot()->GetAnimation();
    if (animation && animation->IsClipPlaying(GetClipIndex())) return true;
    if (m_bDominant) return false;
  }
  return AnyChildPlaying();
}

bool CDBBlendTreeNode::AllChildrenFinished() {
  for (u32 i = 0; i < ChildCount(); ++i) {
    CDBBlendTreeNode* child = TreeChild(i);
    if (child && !child->IsFinished()) return false;
  }
  return true;
}

bool CDBBlendTreeNode::IsFinished() { return AllChildrenFinished(); }

bool CDBBlendTreePlay::IsFinished() {
  bool hasChildren = false;
  for (u32 i = 0; i < ChildCount() && !hasChildren; ++i) hasChildren = TreeChild(i) != nullptr;
  if (!hasChildren) return m_iClipSlot < 0;
  if (m_bDominant && m_iClipSlot < 0) return true;
  return AllChildrenFinished();
}

void CDBBlendTreeNode::RemoveFinished() {
  u32 i = 0;
  while (i < ChildCount()) {
    CDBBlendTreeNode* child = TreeChild(i);
    if (!child) {
      ++i;
      continue;
    }
    child->RemoveFinished();
    if (child->IsFinished()) {
      RemoveChildAt(i);
    } else {
      ++i;
    }
  }
}

i32 CDBBlendTreeNode::DebugList(const Vec2& position, i32 row) {
  if (!(m_Context.m_fWeight > 0.0f)) return 0;
  // The listing only lays the rows out: nothing is drawn.
  Vec2 at{position.x + 12.0f, position.y};
  bool nested = false;
  for (u32 i = 0; i < ChildCount() && !nested; ++i) {
    const CDBBlendTreeNode* child = TreeChild(i);
    nested = child && (child->ChildCount() > 0 || !(child->GetName() == "unknown"));
  }
  if (nested) {
    i32 rows = 0;
    for (u32 i = 0; i < ChildCount(); ++i) {
      if (CDBBlendTreeNode* child = TreeChild(i)) rows += child->DebugList(at, row + 1 + rows);
    }
    return 1 + rows;
  }
  for (u32 i = 0; i < ChildCount(); ++i) {
    at.x += 100.0f;
    if (CDBBlendTreeNode* child = TreeChild(i)) child->DebugList(at, row);
  }
  return 1;
}

}  // namespace vost
