#pragma once

// CFactoryHolders: where the libraries above the file layer hand in the
// classes that resource files may hold, so that every resource factory
// (CFactoryContext) registers them in one fixed order without depending on
// those libraries. The same place takes the platform's two factory hooks: the
// maker of the texture manager and the registration of the stored texture
// class ("TEXT"), which belong to the render back end the platform runs.
//
// Each holder slot takes one class record. The factory's constructor inserts
// the filled slots in slot order, then lets the texture hook register the
// texture class, then adds the typed-value kinds; an empty slot registers
// nothing. The file layer's own holder, the collision base "CORE", fills its
// slot from the start.
//
// Start-up fills the slots explicitly (each library offers a function for
// it) before the first factory is made; there is no static-initialisation
// magic. Records are static and not owned. The slots are process-wide plain
// words: main thread only.

#include "foundation/ClassRecord.h"
#include "foundation/Types.h"

namespace vost {

class CObjectRegistry;
class CTextureManagerBase;

/// The holder slots, in registration order.
enum class EFactoryHolder : u32 {
  Mesh,                 // "MESH"
  LinearCullMesh,       // "LICM"
  WaterMesh,            // "WATM"
  CollisionResource,    // "CORE", the file layer's own
  StaticCollision,      // "STCO"
  SGObject,             // "SGOB"
  SGGroup,              // "SGGR"
  SGNode,               // "SGNO"
  SGSpatial,            // "SGSP"
  SGPolyShape,          // "SGPS"
  SGCurve,              // "SGCU"
  SGCollision,          // "SGCO"
  SGCamera,             // "SGCA"
  SGLight,              // "SGLI"
  SGProjector,          // "SGPR"
  SGPortalCuller,       // "SGPC"
  SGGrid2Culler,        // "SGG2"
  SGMeta,               // "SGME"
  SGMetaRef,            // "SGMR"
  Animation,            // "ANIM"
  SimpleAnim,           // "SANI"
  SGAnimation,          // "SGAN"
  AnimationData,        // "ANDA"
  SGText,               // "TXT3"
  TriangleArray,        // "TRAR"
  RenderMaterialArray,  // "RMAR"
  LegacyMaterialArray,  // "LMAR"
  Count,
};

/// Makes the process's texture manager; null when it cannot be made.
using TextureManagerCreator = CTextureManagerBase* (*)();
/// Inserts the stored texture class record into a factory's registry.
using TextureClassRegistrar = void (*)(CObjectRegistry& registry);

class CFactoryHolders {
 public:
  /// Fills `slot` (null empties it), replacing what it held.
  static void Set(EFactoryHolder slot, const CClassRecord* record);
  static const CClassRecord* Get(EFactoryHolder slot);
  /// Empties every slot but the file layer's own, and both hooks.
  static void Clear();

  static void SetTextureManagerCreator(TextureManagerCreator creator) { ms_pfnCreateTextureManager = creator; }
  static TextureManagerCreator GetTextureManagerCreator() { return ms_pfnCreateTextureManager; }
  static void SetTextureClassRegistrar(TextureClassRegistrar registrar) { ms_pfnRegisterTextureClass = registrar; }
  static TextureClassRegistrar GetTextureClassRegistrar() { return ms_pfnRegisterTextureClass; }

 private:
  static const CClassRecord* ms_aSlots[static_cast<u32>(EFactoryHolder::Count)];
  static TextureManagerCreator ms_pfnCreateTextureManager;
  static TextureClassRegistrar ms_pfnRegisterTextureClass;
};

}  // namespace vost
