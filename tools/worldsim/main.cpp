// worldsim: runs a level headless and prints what happens, the same every
// run.
//
//   worldsim FOLDER [TICKS]
//
// Reads "sample_level.hxx" from FOLDER (as sgbuild writes it), brings the
// world of "/levels.room.environment" to life and runs TICKS fixed ticks
// of 1/30 s (600 by default). The transcript lists the spawned objects with
// their ids, the ball's fall through the trigger onto the floor, the door's
// collision node while its clips play, the game events and, every 100 ticks,
// the draws that reach a recording device in the shadow, light-map and main
// passes. Exit status: 0 ran, 1 the level could not be read, 2 usage (a
// tick count must be a whole number from 0 to 1080000, ten hours).

#include "app/EngineGameApp.h"
#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/ObjectRegistry.h"
#include "files/FactoryContext.h"
#include "files/FileDevice.h"
#include "kinds/EngineDBKinds.h"
#include "platform/Platform.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGUtil.h"
#include "world/CollisionWorld.h"
#include "world/PhysicsNode.h"
#include "world/World.h"
#include "world/WorldAnimation.h"
#include "world/WorldContact.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

using namespace vost;

constexpr float kTick = 1.0f / 30;
u32 g_uTick = 0;

void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* format, ...) {
  std::printf("%4u ", g_uTick);
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
}

const char* NameOf(const CSGObject* object) { return object ? object->m_strName.GetCStr() : "-"; }

/// Counts the draws that reach the back end.
class CCountingDevice : public CRenderDevice {
 public:
  void DrawEntry(const CRenderCall&, u32, u32, u32) override { ++m_uDraws; }
  u32 m_uDraws = 0;
};

class CSimPlatform : public CPlatform {
 public:
  explicit CSimPlatform(const char* folder) : m_Files(folder, folder) { SetInstance(this); }
  ~CSimPlatform() override { SetInstance(nullptr); }
  CFileSystem* GetFileDevice() override { return &m_Files; }
  CFileDevice m_Files;
};

/// A sphere node of `radius` owned by `owner` at `position`, in `world`.
CPhysicsNode* MakeSphere(CWorld* world, IObject* owner, float radius, const Vec3& position, u32 flags) {
  CPhysicsNode* node = new (std::nothrow) CPhysicsSphere(radius);
  if (!node) return nullptr;
  node->m_pOwner = owner;
  node->m_uFlags = flags;
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = position;
  node->SetTransform(transform);
  if (world && world->GetCollisionWorld()) world->GetCollisionWorld()->AddNode(node, true);
  return node;
}

/// "simball": a sphere that falls until it first touches the level.
class CSimBall : public CWorldObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  ~CSimBall() override { OnDestroy(); }
  void ApplyInstance(const CWorldLocator* instance) override {
    CWorldObject::ApplyInstance(instance);
    if (!instance || m_pNode) return;
    m_vPosition = instance->m_Transform.Translation();
    const float radius = m_Def ? m_Def->GetReal("radius", 0.5f) : 0.5f;
    m_pNode = MakeSphere(m_pWorld, this, radius, m_vPosition,
                         CPhysicsNode::kFlagTestGround | CPhysicsNode::kFlagTestWalls | CPhysicsNode::kFlagTestNodes);
    m_pWorld->AttachObject(this);
  }
  void Update(float dt) override {
    if (m_bResting || !m_pNode) return;
    m_fVelocity -= 9.8f * dt;
    m_vPosition.y += m_fVelocity * dt;
    Matrix43 transform = kMatrix43Identity;
    transform.Translation() = m_vPosition;
    m_pNode->MoveTo(transform);
  }
  void OnContact(const SWorldContact& contact) override {
    if (m_bResting) return;
    m_bResting = true;
    Line("%s OnContact at y %.2f, depth %.3f, static %s", NameOf(this), m_vPosition.y,
         contact.m_pContact ? contact.m_pContact->m_fDepth : 0.0f, contact.m_PartyB.m_pNode ? "no" : "yes");
  }
  void OnTouch(CWorldObject* other) override { Line("%s OnTouch %s", NameOf(this), NameOf(other)); }
  void OnDestroy() override {
    if (m_pNode) m_pNode->Destroy();
    m_pNode = nullptr;
    CWorldObject::OnDestroy();
  }

 private:
  CPhysicsNode* m_pNode = nullptr;
  Vec3 m_vPosition;
  float m_fVelocity = 0;
  bool m_bResting = false;
};
VOST_DEFINE_RTTI(CSimBall, "CSimBall", CWorldObject);
VOST_DEFINE_CLASS_RECORD(CSimBall, "WSBA", "simball");

/// "simtrigger": an overlap-only sphere that reports who touches it.
class CSimTrigger : public CWorldObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  ~CSimTrigger() override { OnDestroy(); }
  void ApplyInstance(const CWorldLocator* instance) override {
    CWorldObject::ApplyInstance(instance);
    if (!instance || m_pNode) return;
    const float radius = m_Def ? m_Def->GetReal("radius", 1.0f) : 1.0f;
    m_pNode = MakeSphere(m_pWorld, this, radius, instance->m_Transform.Translation(),
                         CPhysicsNode::kFlagOverlapOnly | CPhysicsNode::kFlagTestNodes | CPhysicsNode::kFlagStatic);
  }
  void OnTouch(CWorldObject* other) override { Line("%s OnTouch %s", NameOf(this), NameOf(other)); }
  void OnDestroy() override {
    if (m_pNode) m_pNode->Destroy();
    m_pNode = nullptr;
    CWorldObject::OnDestroy();
  }

 private:
  CPhysicsNode* m_pNode = nullptr;
};
VOST_DEFINE_RTTI(CSimTrigger, "CSimTrigger", CWorldObject);
VOST_DEFINE_CLASS_RECORD(CSimTrigger, "WSTR", "simtrigger");

/// The game's arrangement: physics after the objects have moved.
class CSimWorld : public CWorld {
 public:
  CSimWorld() { m_bPhysicsAfterObjects = 1; }
};

/// Logs every animation event after the world has run it.
class CEventLog {
 public:
  CEventLog() {
    m_Listener.Bind(this, &CEventLog::OnEvent);
    CSGAnimation::ms_aEventListeners.Append(&m_Listener);
  }
  ~CEventLog() {
    TArray<CAnimEventListener*>& listeners = CSGAnimation::ms_aEventListeners;
    const u32 index = listeners.Find(&m_Listener);
    if (index != TArray<CAnimEventListener*>::kNotFound) listeners.RemoveAt(index);
  }
  void OnEvent(const SAnimEvent& event, CContext*) {
    Line("event %s (fired %d times before)", event.m_strName.GetCStr(), event.m_iFireCount);
  }

 private:
  TEventListener<SAnimEvent> m_Listener;
};

void ListObjects(const CWorld& world) {
  for (const CWorldObjectList* list : {&world.GetActiveObjects(), &world.GetInactiveObjects()}) {
    for (const CWorldObject* o = list->GetFirst(); o; o = o->CWorldObjectLink::GetNext()) {
      Line("object %u %s '%s' %s", o->GetId(), o->GetRTTI()->m_pszName, NameOf(o),
           list == &world.GetActiveObjects() ? "active" : "inactive");
    }
  }
}

CWorldAnimation* FindDoor(const CWorld& world) {
  for (const CWorldObjectList* list : {&world.GetActiveObjects(), &world.GetInactiveObjects()}) {
    for (CWorldObject* o = list->GetFirst(); o; o = o->CWorldObjectLink::GetNext()) {
      if (CWorldAnimation* door = KindCast<CWorldAnimation>(o)) return door;
    }
  }
  return nullptr;
}

void PlayDoorClip(CWorldAnimation* door, const char* clip) {
  CSGAnimation* animation = door ? door->GetAnimation() : nullptr;
  if (!animation) return;
  animation->StopAll();
  const i32 index = animation->FindClip(clip);
  Line("door plays '%s' (clip %d)", clip, index);
  if (index >= 0) animation->PlayClip(static_cast<u32>(index));
}

void RenderPasses(CSimWorld& world, CCountingDevice& device, CSGCamera* camera) {
  struct SPass {
    const char* name;
    u32 mask;
  } passes[] = {{"shadow", 0x2}, {"lightmap", 0x80000004u}, {"main", 0x7CFFFFF9u}};
  std::string text;
  for (const SPass& pass : passes) {
    world.GetCullContext().m_uiLayerMask = pass.mask;
    device.m_uDraws = 0;
    world.Render(camera, 1);
    text += std::string(" ") + pass.name + "=" + std::to_string(device.m_uDraws);
  }
  Line("draws%s", text.c_str());
}

/// Ten hours of ticks; more is a typing error.
constexpr u32 kMostTicks = 1080000;

/// Digits only (no sign, no space, nothing after), at most kMostTicks.
bool ParseTicks(const char* text, u32& out) {
  u64 value = 0;
  if (!*text) return false;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<u64>(*p - '0');
    if (value > kMostTicks) return false;
  }
  out = static_cast<u32>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: worldsim FOLDER [TICKS]\n");
    return 2;
  }
  u32 ticks = 600;
  if (argc == 3 && !ParseTicks(argv[2], ticks)) {
    std::fprintf(stderr, "worldsim: bad tick count '%s' (a whole number from 0 to %u)\n", argv[2], kMostTicks);
    return 2;
  }
  RegisterEngineFactoryHolders();
  RegisterEngineDBKinds();
  CSimPlatform platform(argv[1]);
  CCountingDevice device;
  CRenderDevice::Set(&device);
  int status = 0;
  {
    CEngineGameApp app;
    // The application owns its resource factory.
    CFactoryContext* factory = new (std::nothrow) CFactoryContext();
    app.SetFactoryContext(factory);
    CDBManager database;
    database.SetFileSystem(&platform.m_Files);
    CWorld::RegisterFactories(&database);
    CObjectRegistry* kinds = CDBFactory::GetRegistry(database, "worldobject");
    kinds->Insert(&CSimBall::ms_ClassRecord);
    kinds->Insert(&CSimTrigger::ms_ClassRecord);
    if (!database.LoadFile("sample_level.hxx", database.GetRoot())) {
      std::fprintf(stderr, "worldsim: cannot read %s/sample_level.hxx\n", argv[1]);
      status = 1;
    }
    // The level's spawn models load with the level, as the game loads them.
    database.GetRoot().ResolveChild("spawns").LoadResources(factory, 0);
    CEventLog events;
    CSimWorld world;
    CDBNodePtr def = database.GetRoot().ResolveString("levels.room.environment");
    if (status == 0 && !world.Read(def)) {
      std::fprintf(stderr, "worldsim: the level's world could not be read\n");
      status = 1;
    }
    if (status == 0) {
      Line("level read: %u locators, scene group '%s'", world.GetLocators().GetCount(), NameOf(world.GetSceneGroup()));
      ListObjects(world);
      CSGCamera* camera = KindCast<CSGCamera>(SG::FindByName(world.GetSceneRoot(), "overview"));
      CWorldAnimation* door = FindDoor(world);
      const CDBNodePtr state = database.GetRoot().ResolveChild("level_state");
      for (g_uTick = 1; g_uTick <= ticks; ++g_uTick) {
        if (g_uTick == 30) PlayDoorClip(door, "open");
        if (g_uTick == 300) PlayDoorClip(door, "close");
        world.Update(kTick);
        if (door && !door->GetCollisionNodes().IsEmpty() && door->GetAnimation() &&
            door->GetAnimation()->IsAnyPlaying() && g_uTick % 5 == 0) {
          const Vec3& p = door->GetCollisionNodes()[0]->GetPosition();
          Line("door node at (%.2f, %.2f, %.2f)", p.x, p.y, p.z);
        }
        if (g_uTick % 100 == 0) {
          RenderPasses(world, device, camera);
          const CSGObject* lamp = SG::FindByName(world.GetSceneRoot(), "lamp");
          Line("lamp %s, door_opened %d", lamp && lamp->IsHidden() ? "hidden" : "shown",
               state ? state->GetInt("door_opened", -1) : -1);
        }
      }
      g_uTick = ticks;
      ListObjects(world);
    }
  }
  CRenderDevice::Set(nullptr);
  return status;
}
