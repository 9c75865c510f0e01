// Blend trees: the kinds and their parameters, the root's inputs, signals
// and clip slots, and binding a tree to its animation and definition nodes.
// The per-tick evaluation is in DBBlendTreeEval.cpp.

#include "scenegraph/DBBlendTree.h"

#include "database/DBManager.h"
#include "database/DBURL.h"
#include "foundation/MapPolicies.h"
#include "foundation/Memory.h"
#include "scenegraph/SGAnimation.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBBlendTreeNode, "CDBBlendTreeNode", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBBlendTreeNode, "DbTN", "bt_node");
VOST_DEFINE_RTTI(CDBBlendTreeBlend, "CDBBlendTreeBlend", CDBBlendTreeNode);
VOST_DEFINE_CLASS_RECORD(CDBBlendTreeBlend, "DbTB", "bt_blend");
VOST_DEFINE_RTTI(CDBBlendTreePlay, "CDBBlendTreePlay", CDBBlendTreeNode);
VOST_DEFINE_CLASS_RECORD(CDBBlendTreePlay, "DbTP", "bt_play");
VOST_DEFINE_RTTI(CDBBlendTreeSelect, "CDBBlendTreeSelect", CDBBlendTreePlay);
VOST_DEFINE_CLASS_RECORD(CDBBlendTreeSelect, "DbTS", "bt_select");
VOST_DEFINE_RTTI(CDBBlendTreeImpulse, "CDBBlendTreeImpulse", CDBBlendTreePlay);
VOST_DEFINE_CLASS_RECORD(CDBBlendTreeImpulse, "DbTI", "bt_impulse");

namespace {

// Ignores case. A null `b` matches nothing, so adding an input or signal with a null name appends
// a new entry with an empty name.
bool SameName(const String& a, const char* b) { return b && TCaseBlindCompare<String>::Equal(a, String(b)); }

/// The definition's parameter `name` when it holds a real.
TVariant<Real32>* RealParameter(CDBNode* definition, const String& name) {
  return definition ? KindCast<TVariant<Real32>>(definition->Find(name.GetCStr())) : nullptr;
}

}  // namespace

void RegisterBlendTreeKinds(CDBManager& database) {
  CDBBlendTreeNode::RegisterKind(database);
  CDBBlendTreePlay::RegisterKind(database);
  CDBBlendTreeSelect::RegisterKind(database);
  CDBBlendTreeBlend::RegisterKind(database);
  CDBBlendTreeImpulse::RegisterKind(database);
}

// --- Kinds and parameters ----------------------------------------------------------

CDBBlendTreeNode::CDBBlendTreeNode() { DeclareNodeParams(); }

CDBBlendTreeNode::~CDBBlendTreeNode() = default;

// Ties each shared parameter to the member that holds it, which the rest of the code reads
// directly. Derived kinds hand the base constructor a tag and call this themselves, at the point
// in their own list where the shared parameters belong: Blend after "snap", Impulse before
// "sticky".
void CDBBlendTreeNode::DeclareNodeParams() {
  SetString("time_scale", "", &m_strTimeScale);
  SetReal("time_scale_const", 1.0f, &m_fTimeScaleConst);
  SetBool("time_sync", false, &m_bTimeSync);
  SetBool("ignore_time", false, &m_bIgnoreTime);
  SetString("signal", "", &m_strSignal);
}

void* CDBBlendTreeNode::operator new(size_t size, std::align_val_t alignment) {
  void* object = operator new(size, alignment, std::nothrow);
  if (!object) throw std::bad_alloc();
  return object;
}

void* CDBBlendTreeNode::operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  // The block is moved up to the alignment, by 1 to `alignment` bytes; the
  // byte before the object keeps by how much.
  const size_t align = static_cast<size_t>(alignment);
  static_assert(alignof(CDBBlendTreeNode) <= 128, "the shift must fit the byte before the object");
  auto* block = static_cast<u8*>(AllocObject(size + align));
  if (!block) return nullptr;
  // An aligned block still moves by the full alignment, so there is always a byte in front for the
  // shift. For alignment 64 and a block whose address ends in 0x10, the shift is 64 - 16 = 48; for
  // one ending in 0x40 it is 64.
  const size_t shift = align - (reinterpret_cast<uintptr_t>(block) & (align - 1));
  u8* object = block + shift;
  object[-1] = static_cast<u8>(shift);
  return object;
}

void CDBBlendTreeNode::operator delete(void* object, size_t size, std::align_val_t alignment) noexcept {
  if (!object) return;
  auto* start = static_cast<u8*>(object);
  // Stepping back by the stored shift gives the address AllocObject returned, and size plus
  // alignment is the same total that was asked of it. Change either here and in operator new
  // together.
  FreeObject(start - start[-1], size + static_cast<size_t>(alignment));
}

void CDBBlendTreeNode::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

// Makes a fresh node of this kind with default parameters and copies nothing from this one. The
// non-throwing new makes a failed allocation come back as a null pointer.
TSmartPtr<CDBNode> CDBBlendTreeNode::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBBlendTreeNode());
}

CDBBlendTreeBlend::CDBBlendTreeBlend() : CDBBlendTreeNode(SNoDeclare{}) {
  m_eTickKind = ETickKind::kBlend;
  SetString("param", "", &m_strParam);
  SetBool("snap", false, &m_bSnap);
  DeclareNodeParams();
}

void CDBBlendTreeBlend::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

TSmartPtr<CDBNode> CDBBlendTreeBlend::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBBlendTreeBlend());
}

CDBBlendTreePlay::CDBBlendTreePlay() : CDBBlendTreeNode(SNoDeclare{}) {
  m_eTickKind = ETickKind::kPlay;
  DeclarePlayParams();
}

void CDBBlendTreePlay::DeclarePlayParams() {
  SetString("anim", "", &m_strAnim);
  SetString("animloop", "", &m_strAnimLoop);
  SetBool("dominant", false, &m_bDominant);
  DeclareNodeParams();
}

void CDBBlendTreePlay::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

TSmartPtr<CDBNode> CDBBlendTreePlay::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBBlendTreePlay());
}

CDBBlendTreeSelect::CDBBlendTreeSelect() : CDBBlendTreePlay(SNoDeclarePlay{}) {
  SetString("select", "", &m_strSelect);
  DeclarePlayParams();
}

void CDBBlendTreeSelect::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

TSmartPtr<CDBNode> CDBBlendTreeSelect::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBBlendTreeSelect());
}

CDBBlendTreeImpulse::CDBBlendTreeImpulse() : CDBBlendTreePlay(SNoDeclarePlay{}) {
  m_eTickKind = ETickKind::kImpulse;
  DeclarePlayParams();
  SetBool("sticky", false, &m_bSticky);
}

void CDBBlendTreeImpulse::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

TSmartPtr<CDBNode> CDBBlendTreeImpulse::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBBlendTreeImpulse());
}

// Counts a change on this node and on its direct parent. The qualified call on the parent keeps
// this override from running there, so this code climbs one level and no further.
void CDBBlendTreeNode::Touch() {
  CDBNode::Touch();
  ++m_uTouches;
  if (CDBBlendTreeNode* parent = KindCast<CDBBlendTreeNode>(Parent())) {
    parent->CDBNode::Touch();
    ++parent->m_uTouches;
  }
}

bool CDBBlendTreeNode::Read(CChunkReader& reader) {
  const bool read = CDBNode::Read(reader);
  // Done even after a failed read, since some parameters may have been replaced before the
  // failure.
  Touch();
  return read;
}

// --- Inputs and signals ------------------------------------------------------------

CDBBlendTreeNode* CDBBlendTreeNode::GetRoot() const {
  CDBBlendTreeNode* root = m_wpRoot.Get();
  return root ? root : const_cast<CDBBlendTreeNode*>(this);
}

CSGAnimation* CDBBlendTreeNode::GetAnimation() const { return m_wpAnimation.Get(); }

const SBlendInput* CDBBlendTreeNode::InputAt(i32 index) const {
  const CDBBlendTreeNode* root = GetRoot();
  if (index < 0 || static_cast<u32>(index) >= root->m_aInputs.GetCount()) return nullptr;
  return &root->m_aInputs[static_cast<u32>(index)];
}

// The way to an input that is going to be written. Readers take an input whose awake bit is clear
// as 0 without looking at it, so a write made without setting the bit would go unseen. Index 3
// sets bit 0x8; inputs from kWatchedInputs on have no bit.
SBlendInput* CDBBlendTreeNode::WakeInput(i32 index) const {
  CDBBlendTreeNode* root = GetRoot();
  if (index < 0 || static_cast<u32>(index) >= root->m_aInputs.GetCount()) return nullptr;
  if (static_cast<u32>(index) < kWatchedInputs) root->m_uAwakeInputs |= u64{1} << index;
  return &root->m_aInputs[static_cast<u32>(index)];
}

// Compares bits rather than values because -0.0f == 0.0f: an input at -0 is not at rest, as a
// sleeping one is reported as exactly +0.
bool CDBBlendTreeNode::IsAtRest(const SBlendInput& input) {
  // A duration still counting moves the elapsed time; past it (or without
  // one) a +0 target decays to +0 and a +0 current stays.
  return std::bit_cast<u32>(input.m_fCurrent) == 0 && std::bit_cast<u32>(input.m_fTarget) == 0 &&
         input.m_uHoldCount == 0 && !(input.m_fDuration > 0.0f && input.m_fElapsed <= input.m_fDuration);
}

// Leaves the weighted-slot mask alone; code about to write a weight goes through WeightSlotAt
// instead.
SBlendClipSlot* CDBBlendTreeNode::SlotAt(i32 index) const {
  CDBBlendTreeNode* root = GetRoot();
  if (index < 0 || static_cast<u32>(index) >= root->m_aClipSlots.GetCount()) return nullptr;
  return &root->m_aClipSlots[static_cast<u32>(index)];
}

i32 CDBBlendTreeNode::FindInput(const char* name) const {
  const TArray<String>& names = GetRoot()->m_aInputNames;
  for (u32 i = 0; i < names.GetCount(); ++i) {
    if (SameName(names[i], name)) return static_cast<i32>(i);
  }
  return -1;
}

// Finds or adds an input; null means an allocation failed. Names and inputs are two lists sharing
// one index. Setup and Resolve keep the index rather than the pointer, as it stays valid while the
// list grows.
SBlendInput* CDBBlendTreeNode::AddInput(const char* name) {
  const i32 found = FindInput(name);
  // The caller may write through the pointer.
  if (found >= 0) return WakeInput(found);
  CDBBlendTreeNode* root = GetRoot();
  const u32 index = root->m_aInputs.GetCount();
  String* stored = root->m_aInputNames.AppendNew();
  if (!stored) return nullptr;
  SBlendInput* input = root->m_aInputs.AppendNew();
  if (!input) {
    // Takes the name back off, so that both lists keep the same length and later names still match
    // their inputs.
    root->m_aInputNames.SetCount(index);
    return nullptr;
  }
  *stored = name ? name : "";
  input->m_uIndex = index;
  if (index >= kWatchedInputs) root->m_bInputsPastWatched = true;
  return WakeInput(static_cast<i32>(index));
}

// Sets a new target, with the weight clamped (1.5 becomes 1), and restarts the clock. The current
// value is left where it is. An index of -1, as kept after a failed add, does nothing.
void CDBBlendTreeNode::SetInput(i32 index, float weight, float duration, float speed) {
  SBlendInput* input = WakeInput(index);
  if (!input) return;
  input->m_fTarget = std::clamp(weight, 0.0f, 1.0f);
  input->m_fDuration = duration;
  input->m_fSpeed = speed;
  input->m_fElapsed = 0.0f;
}

// Leaves the duration, elapsed time and hold count as they are; ResetInputs clears those too.
void CDBBlendTreeNode::ResetInput(i32 index, bool alsoCurrent) {
  SBlendInput* input = WakeInput(index);
  if (!input) return;
  input->m_fTarget = 0.0f;
  if (alsoCurrent) input->m_fCurrent = 0.0f;
}

void CDBBlendTreeNode::ResetInputs() {
  CDBBlendTreeNode* root = GetRoot();
  // The loop writes the inputs directly instead of through WakeInput, so all the bits are set here
  // at once.
  root->m_uAwakeInputs = ~u64{0};
  for (SBlendInput& input : root->m_aInputs) {
    input.m_fCurrent = input.m_fTarget = 0.0f;
    input.m_uHoldCount = 0;
    input.m_fElapsed = 0.0f;
    // A negative duration means none: the tests on it ask for more than 0. The speed is kept.
    input.m_fDuration = -1.0f;
  }
}

bool CDBBlendTreeNode::IsInputActive(i32 index) const {
  // One asleep is at rest, its current and target 0: neither it nor the
  // list is read, only the mask beside the root's tick fields.
  const CDBBlendTreeNode* root = GetRoot();
  if (index >= 0 && static_cast<u32>(index) < kWatchedInputs && (root->m_uAwakeInputs >> index & 1u) == 0) return false;
  const SBlendInput* input = InputAt(index);
  if (!input || !root->IsInputAwake(static_cast<u32>(index))) return false;
  // A duration that has run out ends the input whatever its value: with duration 0.5 and elapsed
  // 0.6 it is inactive even at current 1.
  if (input->m_fDuration > 0.0f && input->m_fDuration < input->m_fElapsed) return false;
  // The target alone is enough, so an input just set counts as active while its current value is
  // still 0.
  return input->m_fCurrent > kEpsilon || input->m_fTarget > kEpsilon;
}

float CDBBlendTreeNode::GetInputCurrent(i32 index) const {
  // One asleep is +0, as IsInputActive answers it: the list is not read.
  const CDBBlendTreeNode* root = GetRoot();
  if (index >= 0 && static_cast<u32>(index) < kWatchedInputs && (root->m_uAwakeInputs >> index & 1u) == 0) return 0.0f;
  const SBlendInput* input = InputAt(index);
  return input && root->IsInputAwake(static_cast<u32>(index)) ? input->m_fCurrent : 0.0f;
}

i32 CDBBlendTreeNode::FindSignal(const char* name) const {
  const TArray<String>& names = GetRoot()->m_aSignalNames;
  for (u32 i = 0; i < names.GetCount(); ++i) {
    if (SameName(names[i], name)) return static_cast<i32>(i);
  }
  return -1;
}

// Finds or adds by name, with names and signals kept in step as in AddInput. The written flag is
// raised even when the signal already exists or the add fails.
SBlendSignal* CDBBlendTreeNode::AddSignal(const char* name) {
  CDBBlendTreeNode* root = GetRoot();
  TArray<SBlendSignal>& signals = root->m_aSignals;
  // The caller may write through the pointer.
  root->m_bSignalsWritten = true;
  const i32 found = FindSignal(name);
  if (found >= 0) return &signals[static_cast<u32>(found)];
  const u32 index = signals.GetCount();
  String* stored = root->m_aSignalNames.AppendNew();
  if (!stored) return nullptr;
  SBlendSignal* signal = signals.AppendNew();
  if (!signal) {
    root->m_aSignalNames.SetCount(index);
    return nullptr;
  }
  *stored = name ? name : "";
  signal->m_uIndex = index;
  return signal;
}

// The read-only way in: it leaves m_bSignalsWritten alone. The -1 that Setup stores after a failed
// add gives null here.
const SBlendSignal* CDBBlendTreeNode::GetSignal(i32 index) const {
  const TArray<SBlendSignal>& signals = GetRoot()->m_aSignals;
  if (index < 0 || static_cast<u32>(index) >= signals.GetCount()) return nullptr;
  return &signals[static_cast<u32>(index)];
}

// Gives each clip one slot in the whole tree, so two nodes that play the same clip share it.
// Returns -1 when memory runs out.
i32 CDBBlendTreeNode::SlotForClip(i32 clip) {
  CDBBlendTreeNode* root = GetRoot();
  TArray<SBlendClipSlot>& slots = root->m_aClipSlots;
  for (u32 i = 0; i < slots.GetCount(); ++i) {
    if (slots[i].m_iClip == clip) return static_cast<i32>(i);
  }
  const u32 index = slots.GetCount();
  if (!root->m_aiSlotClips.Append(clip)) return -1;
  SBlendClipSlot* slot = slots.AppendNew();
  if (!slot) {
    // The clip numbers are a second list under the same index, so a failed slot must take its
    // number back off.
    root->m_aiSlotClips.SetCount(index);
    return -1;
  }
  slot->m_iClip = clip;
  if (index < kSlotClipBytes) {
    // Clips from 0 to kClipInArray - 1 are kept as themselves. Any other is stored as
    // kClipInArray, a value no fitting clip can have, and its full number is found in
    // m_aiSlotClips.
    root->m_auSlotClipBytes[index] = clip >= 0 && clip < kClipInArray ? static_cast<u8>(clip) : kClipInArray;
  }
  return static_cast<i32>(index);
}

// Hands out a slot for its weight to be written and marks it in the root's mask, where slot 2 is
// bit 0x4. Slots from kWatchedSlots on are not marked.
SBlendClipSlot* CDBBlendTreeNode::WeightSlotAt(i32 index) const {
  CDBBlendTreeNode* root = GetRoot();
  if (index < 0 || static_cast<u32>(index) >= root->m_aClipSlots.GetCount()) return nullptr;
  if (static_cast<u32>(index) < kWatchedSlots) root->m_uWeightedSlots |= u32{1} << index;
  return &root->m_aClipSlots[static_cast<u32>(index)];
}

// --- Binding -----------------------------------------------------------------------

CDBBlendTreeNode* CDBBlendTreeNode::TreeChild(u32 index) const { return KindCast<CDBBlendTreeNode>(ChildAt(index)); }

// Makes this node the root. The old root link must go before Setup runs, because GetRoot would
// otherwise send inputs, signals and slots to the previous tree's root. With a null argument the
// earlier binding stays.
void CDBBlendTreeNode::Bind(const CDBNodePtr& definition, CSGAnimation* animation) {
  if (!animation || definition.IsNull()) return;
  m_wpRoot.Reset();
  m_wpAnimation = animation;
  m_wpDefinition = definition.GetNode();
  Setup(definition, this);
}

// Binds this node and then its subtree to one definition. The order matters: Prepare may drop
// children, the children are set up next, and Resolve comes last, when their inputs and slots
// exist.
void CDBBlendTreeNode::Setup(const CDBNodePtr& definition, CDBBlendTreeNode* root) {
  if (!root || definition.IsNull()) return;
  if (root != this) {
    m_wpRoot = root;
    // Only the root holds the animation; Resolve asks the root for it.
    m_wpAnimation.Reset();
  }
  CDBNode* node = definition.GetNode();
  m_wpDefinition = node;
  if (!node) return;
  TVariant<Real32>* timeScale = RealParameter(node, m_strTimeScale);
  m_wpTimeScaleSource = timeScale;
  // The raw pointer saves a lookup but points into the variant, so it is good only while the
  // weakly held source lives. The flag still tells that a source was found after that source has
  // gone.
  m_pTimeScaleValue = timeScale ? timeScale->m_pValue : nullptr;
  m_bTimeScaleBound = timeScale != nullptr;
  // Select removes the children it did not pick here, before the loop, so they add no inputs,
  // signals or clip slots to the root.
  Prepare(node, root);
  for (u32 i = 0; i < ChildCount(); ++i) {
    // Children of other kinds give null and are skipped.
    if (CDBBlendTreeNode* child = TreeChild(i)) child->Setup(definition, root);
  }
  if (!m_strSignal.IsEmpty()) {
    const SBlendSignal* signal = root->AddSignal(m_strSignal.GetCStr());
    m_iSignal = signal ? static_cast<i32>(signal->m_uIndex) : -1;
  }
  Resolve(node, root);
}

void CDBBlendTreeNode::Resolve(CDBNode*, CDBBlendTreeNode*) {}

void CDBBlendTreeNode::Prepare(CDBNode*, CDBBlendTreeNode*) {}

// Any other text, a misspelt one included, means looping.
u32 CDBBlendTreePlay::EndModeFromText(const String& text) {
  if (SameName(text, "pause")) return ANIMCLIP_HOLD;
  if (SameName(text, "stop")) return ANIMCLIP_ONCE;
  if (SameName(text, "ping_pong")) return ANIMCLIP_PINGPONG;
  return ANIMCLIP_LOOP;
}

i32 CDBBlendTreePlay::GetClipIndex() const {
  const SBlendClipSlot* slot = SlotAt(m_iClipSlot);
  return slot ? slot->m_iClip : -1;
}

void CDBBlendTreePlay::Resolve(CDBNode*, CDBBlendTreeNode* root) {
  if (m_strAnim.IsEmpty()) return;
  CSGAnimation* animation = root->GetAnimation();
  m_iClipSlot = -1;
  if (animation) {
    // The names are alternatives in order of preference: "run|walk" plays walk only if the
    // animation has no run. If none is found the slot stays -1 and GetClipIndex answers -1.
    for (const String& name : SplitString(m_strAnim, '|', false)) {
      const i32 clip = animation->FindClip(name.GetCStr());
      if (clip < 0) continue;
      m_iClipSlot = SlotForClip(clip);
      break;
    }
  }
  if (m_strAnimLoop.IsEmpty() || !animation) return;
  const i32 clip = GetClipIndex();
  // The mode is set on the animation's clip, not on this node: when two nodes name the same clip,
  // the one resolved later decides.
  if (clip >= 0) animation->SetClipMode(static_cast<u32>(clip), EndModeFromText(m_strAnimLoop));
}

void CDBBlendTreeImpulse::Resolve(CDBNode* definition, CDBBlendTreeNode* root) {
  CDBBlendTreePlay::Resolve(definition, root);
  // The input carries the node's own name, so setting the input of that name drives this impulse.
  // Impulses whose names differ only in case share one input.
  const SBlendInput* input = root->AddInput(GetName().GetCStr());
  m_iInput = input ? static_cast<i32>(input->m_uIndex) : -1;
}

void CDBBlendTreeBlend::Resolve(CDBNode* definition, CDBBlendTreeNode*) {
  // The kinds' table is made with the tree, so that an update allocates
  // nothing while the children stay; made again, as the children's inputs
  // were just resolved.
  m_aChildKinds.SetCount(0);
  ChildKinds();
  if (m_strParam.IsEmpty() || !definition) return;
  // The companion settings are found by suffix: for param "speed" they are speed_wrap, speed_min
  // and speed_max, defaulting to false, 0 and 1.
  m_bWrap = definition->GetBool((m_strParam + "_wrap").GetCStr(), false);
  TVariant<Real32>* param = RealParameter(definition, m_strParam);
  m_wpParamSource = param;
  m_pParamValue = param ? param->m_pValue : nullptr;
  const float minimum = definition->GetReal((m_strParam + "_min").GetCStr(), 0.0f);
  const float maximum = definition->GetReal((m_strParam + "_max").GetCStr(), 1.0f);
  // Adding this and multiplying by the inverse range takes minimum to 0 and maximum to 1: for 2 to
  // 6 these are -2 and 0.25, so 3 gives 0.25.
  m_fNegatedMinimum = -minimum;
  const float range = maximum - minimum;
  // An empty or reversed range gives 0 instead of a division by zero or a negative scale.
  m_fInverseRange = range > kEpsilon ? 1.0f / range : 0.0f;
}

// Narrows the node to the child whose index the definition gives at the "select" URL, 0 if it
// gives none. With 1 of three children, the second stays as the only child, now at index 0. The
// others are detached, so a later change of the value does not bring them back.
void CDBBlendTreeSelect::Prepare(CDBNode* definition, CDBBlendTreeNode*) {
  if (m_strSelect.IsEmpty() || !definition) return;
  const i32 pick = CDBNode::GetIntByURL(CDBNodePtr(definition), CDBURL(m_strSelect), 0);
  // Holds the picked child while the loop empties the list. A negative pick leaves this null, and
  // the node ends with no children.
  CDBNodePtr kept;
  if (pick >= 0) kept = ChildAt(static_cast<u32>(pick));
  while (ChildCount() > 0) RemoveChildAt(ChildCount() - 1);
  if (kept) AttachChild(kept);
}

}  // namespace vost
