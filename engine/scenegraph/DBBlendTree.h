#pragma once

// Blend trees: database nodes that decide, every tick, which clips of a
// scene-graph animation node play, with which weight, at which speed and from
// which position.
//
//   "bt_node"    "DbTN"  CDBBlendTreeNode     the base: passes nothing down
//   "bt_blend"   "DbTB"  CDBBlendTreeBlend    splits its weight between children
//   "bt_play"    "DbTP"  CDBBlendTreePlay     adds its weight to a clip
//   "bt_select"  "DbTS"  CDBBlendTreeSelect   a play node that keeps one child
//   "bt_impulse" "DbTI"  CDBBlendTreeImpulse  a play node weighted by an input
//
// A tree is authored once in the database; each puppet clones it (Clone:
// Allocate and Assign), binds the clone to its animation node and to its
// definition node (Bind), sets named inputs, reads named signals and calls
// Update once per tick. Weights flow from the root down; play nodes sum their
// weight into clip slots, which the root applies to the animation node after
// the walk. Inputs, signals and clip slots live on the root: every call on
// them walks up to the root first. Indexes are signed; a negative index or one
// at or past the count is ignored or gives the neutral answer.
//
// Every parameter is bound to a member: the member starts at the default and
// follows the parameter whenever the database sets it. The animation node,
// the definition node, the root and the real parameters read each tick are
// held by weak reference, so a destroyed animation or definition node makes
// Update do nothing rather than dangle.
//
// Selecting and pruning change only the node they run on (the puppet's copy).
// Main thread only, like the tree.

#include "database/DBNode.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/VariantValue.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

#include <new>

namespace vost {

class CDBBlendTreeImpulse;
class CDBManager;
class CSGAnimation;

/// What a node hands its children: weight, time scale and sync position
/// (valid when the flag is set).
struct SBlendContext {
  float m_fWeight = 0.0f;
  float m_fTimeScale = 0.0f;
  u8 m_uSync = 0;
  float m_fSyncPosition = 0.0f;
};

/// One clip of the animation node, with what the play nodes summed into it
/// during a tick. Several play nodes on one clip share its slot.
struct SBlendClipSlot {
  i32 m_iClip = -1;
  float m_fWeight = 0.0f;
  float m_fTimeScale = 0.0f;
  u8 m_uSync = 0;
  float m_fSyncPosition = 0.0f;
};

/// An input: current moves towards target at speed (units per second).
/// A target is kept only for the tick it was set in unless some impulse
/// node holds it; a positive duration lets it decay once elapsed. Its name
/// is kept apart (the root's input names), so that the inputs a tick walks
/// lie a few to a cache line.
struct SBlendInput {
  u32 m_uIndex = 0;
  float m_fCurrent = 0.0f;
  float m_fTarget = 0.0f;
  float m_fSpeed = 0.0f;
  u32 m_uHoldCount = 0;
  float m_fElapsed = 0.0f;
  /// Seconds; -1: no limit.
  float m_fDuration = -1.0f;
};

/// The weight of the nodes that feed the signal during the last tick; its
/// name is kept apart, as an input's is.
struct SBlendSignal {
  float m_fPeak = 0.0f;
  float m_fSum = 0.0f;
  u32 m_uIndex = 0;
};

class CDBBlendTreeNode : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Weights at or below this count as none.
  static constexpr float kEpsilon = 0.0001f;

  /// Declares "time_scale", "time_scale_const", "time_sync", "ignore_time"
  /// and "signal".
  CDBBlendTreeNode();
  ~CDBBlendTreeNode() override;

  /// A blend-tree node starts on a cache line (its tick's fields are
  /// placed by it): blocks of AllocObject, aligned within.
  static void* operator new(size_t size, std::align_val_t alignment);
  static void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept;
  static void operator delete(void* object, size_t size, std::align_val_t alignment) noexcept;

  static void RegisterKind(CDBManager& database);
  TSmartPtr<CDBNode> Allocate() const override;
  /// CDBNode's, and the parent's counter too when the parent is a blend-tree
  /// node, each with its touches (m_uTouches): a blend keeps what it learnt
  /// of its children between ticks (CDBBlendTreeBlend's kinds table) while
  /// its touches stay, so a change of a child's children or parameters must
  /// reach it.
  void Touch() override;
  /// A typed setter wrote a parameter, and with it maybe a bound field: a
  /// Touch, as a merge into the parameters would make.
  void NoteValueSet() override { Touch(); }
  /// CDBNode's, then a Touch: a read that fails among the children keeps
  /// those read before without one, and what a tick knows of the children
  /// follows the touches alone.
  bool Read(CChunkReader& reader) override;

  // --- Inputs and signals (on the root) ----------------------------------------

  /// The input named `name` (ASCII case folded, equal length), or -1.
  i32 FindInput(const char* name) const;
  /// The input named `name`, appended when missing; null when the list
  /// cannot grow.
  SBlendInput* AddInput(const char* name);
  /// Target = `weight` limited to [0, 1]; duration and speed as given;
  /// elapsed 0. The current value is left alone.
  void SetInput(i32 index, float weight, float duration, float speed);
  /// Target 0, and current 0 with `alsoCurrent`.
  void ResetInput(i32 index, bool alsoCurrent);
  /// Every input back to rest: current, target, hold count and elapsed 0,
  /// duration -1.
  void ResetInputs();
  /// False once a positive duration has run out; else whether current or
  /// target is above kEpsilon.
  bool IsInputActive(i32 index) const;
  float GetInputCurrent(i32 index) const;
  i32 FindSignal(const char* name) const;
  SBlendSignal* AddSignal(const char* name);
  /// The signal record, or null.
  const SBlendSignal* GetSignal(i32 index) const;

  // --- Binding and running -----------------------------------------------------

  /// Makes this node a root bound to `animation` and to the definition node
  /// `definition` refers to, and sets the subtree up. Nothing for a null
  /// animation node or a null reference.
  void Bind(const CDBNodePtr& definition, CSGAnimation* animation);
  /// One tick of `dt` seconds on a bound root; nothing once the animation or
  /// the definition node is gone.
  void Update(float dt);
  /// Update, for a caller that holds `held` alive: when it is the animation
  /// node the tree is bound to (its proxy is the link's), the link's proxy,
  /// on a line of its own, is not read.
  void Update(float dt, CSGAnimation& held);
  /// Evaluates this node, and through Propagate its subtree, with `context`.
  void Evaluate(const SBlendContext& context);

  // --- Per kind ------------------------------------------------------------------

  /// The position others sync to; false when this node has none.
  virtual bool GetSyncTime(float& out);
  /// Removes, depth first, every child that is finished.
  virtual void RemoveFinished();
  virtual bool IsFinished();
  /// Rows a debug listing of the subtree at `position` from `row` takes; 0
  /// for a node without weight. Nothing is drawn.
  virtual i32 DebugList(const Vec2& position, i32 row);
  virtual bool IsPlaying();

  // --- Read-outs -------------------------------------------------------------------

  /// The root of the tree: the root link, or this node when it has none.
  CDBBlendTreeNode* GetRoot() const;
  CSGAnimation* GetAnimation() const;
  CDBNode* GetDefinition() const { return m_wpDefinition.Get(); }
  const SBlendContext& GetContext() const { return m_Context; }
  bool IgnoresTime() const { return m_bIgnoreTime; }
  /// The time scale follows a parameter of the definition, which its owner
  /// writes without a notice.
  bool HasTimeScaleSource() const { return m_bTimeScaleBound && m_wpTimeScaleSource.Get() != nullptr; }
  u32 GetInputCount() const { return GetRoot()->m_aInputs.GetCount(); }
  u32 GetSignalCount() const { return GetRoot()->m_aSignals.GetCount(); }
  const TArray<SBlendClipSlot>& GetClipSlots() const { return GetRoot()->m_aClipSlots; }

 protected:
  struct SNoDeclare {};
  /// For the kinds that declare their own parameters first.
  explicit CDBBlendTreeNode(SNoDeclare) {}
  void DeclareNodeParams();

  /// Binds the subtree below `root` to `definition` (recursive).
  void Setup(const CDBNodePtr& definition, CDBBlendTreeNode* root);
  /// Update's tick on `animation`, the root's animation node or null.
  void Tick(float dt, CSGAnimation* animation);
  /// The tick's end on this root: each slot's weight, or a stop, onto
  /// `animation`, and the slots' weights back to +0.
  void ApplySlots(CSGAnimation& animation);
  /// One slot given weight this tick (or past the watched ones) onto
  /// `animation`.
  static void ApplySlot(CSGAnimation& animation, SBlendClipSlot& slot);
  /// Evaluate past its tests: the node is bound and has weight to hand on.
  void EvaluateBound(const SBlendContext& context);
  /// Takes what the node needs from the definition node.
  virtual void Resolve(CDBNode* definition, CDBBlendTreeNode* root);
  /// Shapes the children before they are set up.
  virtual void Prepare(CDBNode* definition, CDBBlendTreeNode* root);
  /// The kinds a tick tells apart by m_eTickKind: their Propagate is
  /// called without the node's first line (its class's table), which the
  /// tick otherwise never reads.
  enum class ETickKind : u8 { kNode, kBlend, kPlay, kImpulse };
  /// Turns the node's context into its children's, or into clip weight;
  /// each kind has its own, called by PropagateKind.
  void Propagate() {}
  /// The Propagate of the node's kind (m_eTickKind).
  void PropagateKind();

  /// Child `index` as a blend-tree node, or null.
  CDBBlendTreeNode* TreeChild(u32 index) const;
  /// Evaluates every blend-tree child with `context`.
  void EvaluateChildren(const SBlendContext& context) {
    // A play node is a leaf most of the time: known so, its list is not read.
    if (m_bNoTreeChild && m_uNoTreeChildTouches == m_uTouches) return;
    EvaluateListedChildren(context);
  }
  /// EvaluateChildren past its test: the child list is walked, and what it
  /// holds noted.
  [[gnu::noinline]] void EvaluateListedChildren(const SBlendContext& context);
  bool AnyChildPlaying();
  bool AllChildrenFinished();
  /// The first blend-tree child that has a sync position.
  bool ChildSyncTime(float& out);
  /// The root's input `index`, or null.
  const SBlendInput* InputAt(i32 index) const;
  /// InputAt for a write: the input is marked awake first.
  SBlendInput* WakeInput(i32 index) const;
  /// Whether the root's input `index` (below the count) may not be at rest.
  bool IsInputAwake(u32 index) const { return index >= kWatchedInputs || (m_uAwakeInputs >> index & 1u) != 0; }
  /// The current value of `root`'s input `index` into `current`, +0 for one
  /// asleep (which is not read); false when there is no such input.
  static bool CurrentOfInput(const CDBBlendTreeNode& root, i32 index, float& current) {
    if (index < 0 || static_cast<u32>(index) >= root.m_aInputs.GetCount()) return false;
    current = root.IsInputAwake(static_cast<u32>(index)) ? root.m_aInputs[static_cast<u32>(index)].m_fCurrent : 0.0f;
    return true;
  }
  /// `root`'s mask of inputs awake (IsInputAwake).
  static u64 AwakeInputsOf(const CDBBlendTreeNode& root) { return root.m_uAwakeInputs; }
  /// An input at rest: current and target +0, not held, and no duration
  /// left to count. A tick leaves such an input as it is, to the bit.
  static bool IsAtRest(const SBlendInput& input);
  /// `step` on each of this root's inputs that is awake.
  template <typename Step>
  void ForEachAwakeInput(Step step);
  /// The root's clip slot `index`, or null.
  SBlendClipSlot* SlotAt(i32 index) const;
  /// SlotAt for a slot given weight this tick: marked so for the tick's end.
  SBlendClipSlot* WeightSlotAt(i32 index) const;
  /// The root's slot of clip `clip`, appended when missing; -1 when the list
  /// cannot grow.
  i32 SlotForClip(i32 clip);
  /// The clip of this root's slot `index` (below the count).
  i32 SlotClip(u32 index) const {
    if (index < kSlotClipBytes && m_auSlotClipBytes[index] != kClipInArray) return m_auSlotClipBytes[index];
    return m_aiSlotClips[index];
  }

  /// A cache line: the tick's fields start one (m_Context).
  static constexpr size_t kTickLine = 64;
  String m_strAnim;
  String m_strAnimLoop;
  String m_strTimeScale;
  String m_strParam;
  String m_strSignal;
  /// The inputs' and signals' names, by index: asked only when a name is
  /// looked up, never by a tick.
  TArray<String> m_aInputNames;
  TArray<String> m_aSignalNames;
  /// The time scale's variant, and where it keeps its value (fixed for the
  /// variant's life): read while the weak reference holds, so that a tick
  /// reads the value without the variant object. Only a node whose
  /// m_bTimeScaleBound is set reads them.
  TWeakPtr<TVariant<Real32>> m_wpTimeScaleSource;
  const float* m_pTimeScaleValue = nullptr;
  // The root's that a tick reads only when an input is awake or a signal
  // fed, and a slot past the clip bytes given none.
  /// The clip of each slot, by index (a slot's clip never changes): the
  /// tick stops the clips of the slots given no weight from these alone.
  /// As long as m_aClipSlots (both grow only together, in SlotForClip).
  TArray<i32> m_aiSlotClips;
  TArray<SBlendInput> m_aInputs;
  TArray<SBlendSignal> m_aSignals;
  /// On the root, bit i: slot i (among the first kWatchedSlots) is passed
  /// over by the tick's stops while it gets no weight, as long as every
  /// clip of m_uRestingSlotClips is known at rest by the animation node
  /// (CSGAnimation::GetKnownAtRest): its clip is one of those, or none.
  /// StopClip would return at once on each of them, so the tick does not
  /// visit them.
  u32 m_uRestingSlots = 0;
  u64 m_uRestingSlotClips = 0;
  // The root's that every tick and the puppet's questions read: the line
  // before the tick's fields.
  alignas(kTickLine) TArray<SBlendClipSlot> m_aClipSlots;
  /// On the root, bit i: input i may not be at rest. A tick steps, and the
  /// impulse pass reads, only the inputs awake (every one past the first
  /// kWatchedInputs); every write of an input wakes it, and the tick puts
  /// back to sleep those it finds at rest (IsAtRest).
  static constexpr u32 kWatchedInputs = 64;
  u64 m_uAwakeInputs = 0;
  /// Set on a root only (a bound node below it has the root link instead).
  TWeakPtr<CSGAnimation> m_wpAnimation;
  /// On the root, bit i: slot i was given weight since the last tick's end
  /// (every slot past the first kWatchedSlots counts as given).
  static constexpr u32 kWatchedSlots = 32;
  u32 m_uWeightedSlots = 0;
  /// The clips of the first kSlotClipBytes slots again, a byte each, so
  /// that the tick's stops read them with the root's fields rather than
  /// from m_aiSlotClips' block; kClipInArray where the clip is no byte below
  /// it (SlotClip reads that one from the array).
  static constexpr u32 kSlotClipBytes = 24;
  static constexpr u8 kClipInArray = 0xFF;
  u8 m_auSlotClipBytes[kSlotClipBytes] = {};
  /// On the root: a signal may hold something other than +0, written by an
  /// evaluation or through AddSignal's record since the last tick's start.
  /// Else the tick leaves the signals, at +0 already, unwritten.
  bool m_bSignalsWritten = false;
  /// On the root: an input past the first kWatchedInputs was added (which
  /// every tick steps), so that a tick with no input awake reads no list.
  bool m_bInputsPastWatched = false;

  // What a tick reads of every node it evaluates, from a line's start (the
  // node is aligned so), in 53 bytes: a play node's own fields follow in
  // the same line and a blend's fill the next, so that a play costs the
  // tick one line and a blend two.
  alignas(kTickLine) SBlendContext m_Context;
  TWeakPtr<CDBBlendTreeNode> m_wpRoot;
  TWeakPtr<CDBNode> m_wpDefinition;
  float m_fTimeScaleConst = 1.0f;
  i32 m_iSignal = -1;
  /// Touches of this node and of its blend-tree children (Touch), which
  /// move the change counter with it: what a tick knows of the children
  /// holds while it stays, and is checked without the counter's line.
  u32 m_uTouches = 0;
  /// EvaluateChildren found no blend-tree child while m_uTouches was
  /// m_uNoTreeChildTouches (every attach and removal moves it): the child
  /// list is not read again until it moves.
  u32 m_uNoTreeChildTouches = 0;
  bool m_bTimeSync = false;
  bool m_bIgnoreTime = false;
  ETickKind m_eTickKind = ETickKind::kNode;
  /// Setup found the time scale's variant (m_wpTimeScaleSource), which the
  /// tick then reads.
  bool m_bTimeScaleBound = false;
  bool m_bNoTreeChild = false;
};

class CDBBlendTreeBlend : public CDBBlendTreeNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Declares "param" and "snap", then the base's.
  CDBBlendTreeBlend();

  static void RegisterKind(CDBManager& database);
  TSmartPtr<CDBNode> Allocate() const override;

  bool GetSyncTime(float& out) override;

  float GetInverseRange() const { return m_fInverseRange; }
  bool IsWrapping() const { return m_bWrap; }
  i32 GetDominantChild() const { return m_iDominantChild; }

 protected:
  friend class CDBBlendTreeNode;
  void Resolve(CDBNode* definition, CDBBlendTreeNode* root) override;
  void Propagate();

 private:
  /// What a tick asks of one child: the child as a blend-tree node (null
  /// where it is not one), whether it is an impulse, the impulse's input,
  /// and what the blend's last passes left it knowing of the child. A
  /// child's context and state change only when its parent evaluates it,
  /// and its parameters and children only with a Touch, which makes the
  /// table again: while neither happens, what is known holds. Sixteen bytes,
  /// four children a cache line.
  struct SChildKind {
    CDBBlendTreeNode* m_pNode = nullptr;
    /// The impulse's input index (-1: none, or no impulse); set when the
    /// tree is bound, which makes the table again.
    i32 m_iInput = -1;
    /// m_pNode is a CDBBlendTreeImpulse.
    bool m_bImpulse = false;
    /// Last evaluated with no weight (not above 0), so that it holds none:
    /// evaluating it with none again would return at once.
    bool m_bIdle = false;
    /// An impulse the last pass found at rest (StaysAtRestWith) and left
    /// alone, its time scale bound to no parameter: it stays at rest while
    /// its input gives it no weight.
    bool m_bRests = false;
  };

  /// Splits the weight by the bound parameter's value.
  void PropagateByParameter(float weight);
  /// The child index `i` and fraction `f` that `value` falls on among `n`
  /// children.
  void SplitByValue(float value, i32 n, i32& i, float& f) const;
  /// Without a parameter: the impulse children take what their inputs ask.
  void PropagateByImpulses(float weight);
  /// The child of `kind` as an impulse, or null.
  static const CDBBlendTreeImpulse* ImpulseOf(const SChildKind& kind);
  /// The table entry for `child`, nothing known of it.
  static SChildKind KindOf(CDBBlendTreeNode* child);
  /// `visit(i)` for each child index i below `count`, in order, but those of
  /// the bits set in `skip` (whose bit i stands for child i, below 64).
  template <typename Visit>
  static void ForEachChildBut(u32 count, u64 skip, Visit visit);
  /// Its steps over `count` children, `kindAt(i)` giving child i's kinds;
  /// the children of bit i in `asleep` rest with their inputs asleep.
  template <typename KindAt>
  void PropagateByImpulsesWith(float weight, u32 count, KindAt kindAt, u64 asleep);
  /// Evaluates `child`, child `index`, with `weight` and the node's timing.
  void EvaluateChildWith(CDBBlendTreeNode* child, u32 index, float weight);
  /// EvaluateChildWith of `kind`'s node, noting in `kind` (its table entry)
  /// what the evaluation leaves known.
  void EvaluateChildNoting(SChildKind& kind, u32 index, float weight);
  /// Every child evaluated with no weight, those known idle skipped.
  void EvaluateChildrenWithout();
  /// The child of table entry `kind`, child `index` (a node), evaluated
  /// with no weight, unless known idle; then known idle.
  void EvaluateKnownWithout(SChildKind& kind, u32 index);
  /// Whether child `index`, of entry `kind`, is known at rest; the masks
  /// follow the table's entries.
  void NoteRests(SChildKind& kind, u32 index, bool rests);
  /// NoteRests with `rests` false, for an entry of the table or a scratch
  /// one: an evaluated child is not known at rest.
  void NoteAwake(SChildKind& kind, u32 index);
  /// The children's kinds for the child list as it is now, worked out again
  /// only when the list or a child changed since (the node's touches), so
  /// that a tick asks no child's class; null when they cannot be stored.
  SChildKind* ChildKinds() {
    // Every attach, removal and read (CDBBlendTreeNode::Read) touches the
    // node, and so does a child's Touch (a change of its parameters or
    // children): equal touches are the same list of unchanged children, and
    // the child list itself is not read.
    if (m_uChildKindsTouches == m_uTouches && !m_aChildKinds.IsEmpty()) return m_aChildKinds.GetData();
    return MakeChildKinds();
  }
  /// ChildKinds' table made again for the list as it is.
  [[gnu::noinline]] SChildKind* MakeChildKinds();

  // In the tick's line after the base's fields, and the next line: what
  // the tick reads first.
  /// ChildKinds' table and the touches (m_uTouches) of the list it was
  /// made for: every attach and removal touches the node. The table is
  /// made exactly as long as the list, in object slots: a tree's tables,
  /// made one after the other as it is bound, lie side by side, a blend of
  /// two children's in half a line.
  u32 m_uChildKindsTouches = 0;
  i32 m_iDominantChild = -1;
  TArray<SChildKind, 0, 1, SSlotStorage> m_aChildKinds;
  /// Bit i: the table's entry i is known at rest (among the first 64, with
  /// an input the root watches), and the inputs of every entry known at rest
  /// since the table was made (an entry that wakes leaves its bit): while
  /// none of these inputs is awake, the known resting children are passed
  /// over without a read.
  u64 m_uRestingChildren = 0;
  u64 m_uRestingInputs = 0;
  TWeakPtr<TVariant<Real32>> m_wpParamSource;
  /// The parameter's value, as m_pTimeScaleValue is the time scale's.
  const float* m_pParamValue = nullptr;
  float m_fInverseRange = 0.0f;
  float m_fNegatedMinimum = 0.0f;
  bool m_bSnap = false;
  bool m_bWrap = false;
  /// The child the last parameter pass found the value on whole (no
  /// fraction), for the table as it is (kNoSplit: none known), and the
  /// value's bits: the same bits split the same table alike, so the pass
  /// takes the child without working the split out again. Making the table
  /// forgets it, and binding makes the table.
  static constexpr u8 kNoSplit = 0xFF;
  u8 m_uSplitChild = kNoSplit;
  u32 m_uSplitValue = 0;
};

class CDBBlendTreePlay : public CDBBlendTreeNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Declares "anim", "animloop" and "dominant", then the base's.
  CDBBlendTreePlay();

  static void RegisterKind(CDBManager& database);
  TSmartPtr<CDBNode> Allocate() const override;

  bool GetSyncTime(float& out) override;
  bool IsFinished() override;
  bool IsPlaying() override;

  /// The root's clip slot this node plays, or -1.
  i32 GetClipSlot() const { return m_iClipSlot; }
  /// The animation node's clip index of the slot, or -1.
  i32 GetClipIndex() const;

  /// The end mode an "animloop" text names ("pause", "stop", "ping_pong",
  /// "loop", any case); 0 for any other text.
  static u32 EndModeFromText(const String& text);

 protected:
  struct SNoDeclarePlay {};
  explicit CDBBlendTreePlay(SNoDeclarePlay) : CDBBlendTreeNode(SNoDeclare{}) { m_eTickKind = ETickKind::kPlay; }
  void DeclarePlayParams();

  friend class CDBBlendTreeNode;
  void Resolve(CDBNode* definition, CDBBlendTreeNode* root) override;
  void Propagate();

  i32 m_iClipSlot = -1;
  bool m_bDominant = false;
};

class CDBBlendTreeSelect : public CDBBlendTreePlay {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Declares "select", then the play node's.
  CDBBlendTreeSelect();

  static void RegisterKind(CDBManager& database);
  TSmartPtr<CDBNode> Allocate() const override;

 protected:
  void Prepare(CDBNode* definition, CDBBlendTreeNode* root) override;

 private:
  String m_strSelect;
};

class CDBBlendTreeImpulse : public CDBBlendTreePlay {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Declares the play node's parameters, then "sticky".
  CDBBlendTreeImpulse();

  static void RegisterKind(CDBManager& database);
  TSmartPtr<CDBNode> Allocate() const override;

  /// The root's input named like this node, or -1 before the tree is bound.
  i32 GetInputIndex() const { return m_iInput; }
  bool IsStarted() const { return m_bStarted; }
  /// Evaluating with `context` would leave the node, the tree and the
  /// animation as they are, to the bit: the node is a leaf that a zero-weight
  /// evaluation left at rest, and its input is still too low to give it
  /// weight. A tree's actions rest most ticks; their parent skips them.
  bool StaysAtRest(const SBlendContext& context) const;
  /// StaysAtRest with the input's current value given; the input must be
  /// the root's input of the node.
  bool StaysAtRestWith(const SBlendContext& context, float current) const;

 protected:
  friend class CDBBlendTreeNode;
  void Resolve(CDBNode* definition, CDBBlendTreeNode* root) override;
  void Propagate();

 private:
  i32 m_iInput = -1;
  bool m_bStarted = false;
  bool m_bSticky = false;
};

/// Registers the five kinds with `database`, in the order node, play,
/// select, blend, impulse.
void RegisterBlendTreeKinds(CDBManager& database);

}  // namespace vost
