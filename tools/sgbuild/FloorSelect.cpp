// The floor-select screen's scenes. The shafts stand at x = 24 + 17 k once
// the screen places them; the overview camera stands back from the middle
// of the first two so that both are in view, and each shaft's own camera
// looks straight at it from 12 units, a little above its middle, so that
// the floor column the screen hangs at the shaft's origin runs down its
// face.

#include "FloorSelect.h"

#include "Boxman.h"

#include "scenegraph/SGCamera.h"
#include "scenegraph/SGNode.h"

namespace sgbuild {

using namespace vost;

namespace {

/// Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
constexpr u32 kFloorColour = 0xFF3A3632u;
constexpr u32 kMachineColour = 0xFF5A6470u;
constexpr u32 kBeamColour = 0xFF262422u;
constexpr u32 kShaftColours[kShaftCount] = {0xFF6E7C86u, 0xFF5C6A9Au};
constexpr u32 kLampColour = 0xFF40C8F0u;
constexpr u32 kWinderColour = 0xFF2A8CC8u;

/// Half the inside of a shaft across and front to back: wide enough that
/// its walls frame the floor column the screen draws between them, whose
/// rows are a quarter of a 4:3 screen wide.
constexpr float kShaftHalfWidth = 4.0f;
constexpr float kShaftHalfDepth = 2.6f;

/// The middle of the first two shafts.
constexpr float kOverviewX = 32.5f;

TSmartPtr<CSGNode> Named(const char* name) {
  TSmartPtr<CSGNode> node(new CSGNode());
  node->SetNameFromCString(name);
  return node;
}

TSmartPtr<CSGCamera> Camera(const char* name, const Vec3& eye, const Vec3& target) {
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetNameFromCString(name);
  camera->SetFar(200.0f);
  camera->LookAt(eye, target);
  return camera;
}

}  // namespace

TSmartPtr<CSGObject> BuildWorldMain() {
  TSmartPtr<CSGNode> root = Named("ui_world_main");
  root->AddChild(Camera("overview", {kOverviewX, 6.0f, 40.0f}, {kOverviewX, 2.0f, 0.0f}).Get());
  root->AddChild(BoxNode("floor", {kOverviewX, -10.5f, 0.0f}, {60.0f, 0.5f, 30.0f}, kFloorColour).Get());
  root->AddChild(BoxNode("machine_left", {kOverviewX - 16.0f, -6.0f, -4.0f}, {3.0f, 4.0f, 3.0f}, kMachineColour).Get());
  root->AddChild(
      BoxNode("machine_right", {kOverviewX + 16.0f, -7.0f, -6.0f}, {2.5f, 3.0f, 2.5f}, kMachineColour).Get());
  return TSmartPtr<CSGObject>(root.Get());
}

TSmartPtr<CSGObject> BuildWorldForeground() {
  TSmartPtr<CSGNode> root = Named("ui_world_foreground");
  root->AddChild(BoxNode("beam_left", {kOverviewX - 14.0f, 0.0f, 20.0f}, {0.6f, 14.0f, 0.6f}, kBeamColour).Get());
  root->AddChild(BoxNode("beam_right", {kOverviewX + 14.0f, 0.0f, 20.0f}, {0.6f, 14.0f, 0.6f}, kBeamColour).Get());
  return TSmartPtr<CSGObject>(root.Get());
}

TSmartPtr<CSGObject> BuildShaft(int index) {
  const u32 colour = kShaftColours[index < 0 || index >= kShaftCount ? 0 : index];
  TSmartPtr<CSGNode> root = Named("ui_shaft");
  root->AddChild(Camera("camera", {0.0f, 4.0f, 12.0f}, {0.0f, 4.0f, 0.0f}).Get());
  // The shaft's two side walls, a ring of plates every four units, every
  // other ring darker. The front and back stay open: the screen draws the
  // shaft's inside and its floors there, and the scene is drawn over them.
  for (int level = 0; level < 6; ++level) {
    const float y = -12.0f + 4.0f * static_cast<float>(level);
    const u32 tint = level % 2 == 0 ? colour : (colour & 0xFF7F7F7Fu);
    root->AddChild(BoxNode("wall_left", {-kShaftHalfWidth, y, 0.0f}, {0.2f, 2.0f, kShaftHalfDepth}, tint).Get());
    root->AddChild(BoxNode("wall_right", {kShaftHalfWidth, y, 0.0f}, {0.2f, 2.0f, kShaftHalfDepth}, tint).Get());
  }
  // Girders at the front corners, the full height.
  for (float side : {-1.0f, 1.0f}) {
    root->AddChild(BoxNode("girder", {side * (kShaftHalfWidth + 0.1f), 0.0f, kShaftHalfDepth + 0.1f},
                           {0.22f, 12.5f, 0.22f}, kBeamColour)
                       .Get());
  }
  // The head over the floors: a lintel across the shaft with the lamp
  // under it and the winding gear on it.
  root->AddChild(
      BoxNode("lintel", {0.0f, 9.6f, 0.0f}, {kShaftHalfWidth + 0.4f, 0.35f, kShaftHalfDepth + 0.3f}, kMachineColour)
          .Get());
  root->AddChild(BoxNode("winder", {0.0f, 10.9f, -0.4f}, {1.4f, 0.95f, 1.1f}, kWinderColour).Get());
  root->AddChild(GlowBoxNode("lamp", {0.0f, 9.15f, 0.6f}, {2.2f, 0.08f, 0.5f}, kLampColour).Get());
  root->AddChild(PointNode("PFX_vent", {0.0f, 11.9f, -0.4f}).Get());
  TSmartPtr<CSGNode> deck = Named("deck");
  TSmartPtr<CSGNode> rail = Named("rail");
  rail->AddChild(PointNode("PFX_spark", {kShaftHalfWidth - 0.4f, 9.1f, 1.2f}).Get());
  deck->AddChild(rail.Get());
  root->AddChild(deck.Get());
  return TSmartPtr<CSGObject>(root.Get());
}

}  // namespace sgbuild
