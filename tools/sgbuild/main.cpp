// sgbuild: writes the sample level with the engine's own writers.
//
//   sgbuild FOLDER [SLAB_FOLDER...]
//
// Into FOLDER go "sample_level.sg" (the room: a floor and four walls drawn
// under a grid culler, its static collision, three spawn markers, a light, a
// lamp and a camera), "sample_door.sg" (the door: an animation node with the
// clips "open" and "close" moving a panel whose collision child follows it),
// "sample_character.sg" (a character of two bones with the clips "idle",
// "walk" and "fire") and "sample_level.hxx", the database source with the
// world definition, the spawn definitions, the character's definition with
// its blend tree and the "game_events"; and the game's character puppet,
// "boxman.sg" (the scene) and "boxman_anims.sg" (its clips), which
// data/db/puppets.hxx names, and "slime_creature.sg" (boxman with a
// "slimeEmitter" point); the item meshes ("pu_heal.sg" ...,
// Items.h) that data/db/items.hxx names; the object meshes ("crate.sg"
// ..., Objects.h) that data/db/objects.hxx names; the player's figures
// ("player.sg" ...) and the hats' meshes ("hat_cap.sg"), Outfits.h; "shield_sphere.sg",
// the energy shell of shielded characters; "sky_dome.sg" (SkyDome.h), the
// backdrop the missions' environments name; and "door_slab.sg" (Doors.h),
// the test slab of doors, bridges and stations; for each slab folder
// (data/slabs/<name>/), "<name>.sg" (Slabs.h), the slab's scene built from
// its "tiles.map", with the elevator in the entry and exit slabs;
// "slab_outside.sg" (Slabs.h), the mass beyond a floor's closed sides; and
// "slabs_environment.sg" (Missions.h), the generated floors' environment,
// which tools/gamedata/gamedata.sh moves into "missions.bar";
// "level_end_doors.sg" and "level_end_transitions.sg" (LevelEnd.h), the
// elevator screen's scenes, and "rating_star.sg" (LevelEnd.h), the rating
// screen's star; "ui_world_main.sg", "ui_world_foreground.sg" and
// "ui_shaft_1.sg", "ui_shaft_2.sg" (FloorSelect.h), the floor-select
// screen's scenes. Exit status: 0 written, 1 a file
// could not be built or written, 2 usage.

#include "Boxman.h"
#include "Doors.h"
#include "FloorSelect.h"
#include "Items.h"
#include "LevelEnd.h"
#include "Missions.h"
#include "Objects.h"
#include "Outfits.h"
#include "SampleLevel.h"
#include "ShieldSphere.h"
#include "SkyDome.h"
#include "Slabs.h"
#include "Weapons.h"

#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "foundation/MemoryStream.h"
#include "kinds/EngineDBKinds.h"
#include "render/RenderDevice.h"
#include "shaders/AppRenderMaterialArray.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace vost;

bool WriteFile(const std::string& path, const void* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

bool WriteScene(CFactoryContext& factory, const CSGObject* object, const std::string& path) {
  if (!object) return false;
  CMemoryStream stream(4096);
  if (!CObjectStream::WriteRoot(&factory.m_Registry, object, &stream)) return false;
  return WriteFile(path, stream.GetData(), stream.GetLength());
}

/// The scene of the slab folder `slab`, as "<folder name>.sg" in `folder`.
bool WriteSlabScene(CFactoryContext& factory, std::filesystem::path slab, const std::string& folder) {
  slab = slab.lexically_normal();
  if (slab.filename().empty()) slab = slab.parent_path();
  std::ifstream in(slab / "tiles.map", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  vost::tools::CTileMap tiles;
  std::string error;
  if (!in || !tiles.Parse(text.str(), error)) {
    std::fprintf(stderr, "sgbuild: %s: cannot read its tile map %s\n", slab.c_str(), error.c_str());
    return false;
  }
  const std::string name = slab.filename().string();
  return WriteScene(factory, sgbuild::BuildSlab(name, tiles).Get(), folder + "/" + name + ".sg");
}

const char kDatabase[] = R"(// The sample level, written by sgbuild.
levels
{
	room
	{
		environment
		{
			res scene { string url = "file:sample_level.sg" }
			spawn_searchpath
			{
				first { string url = "/spawns" }
			}
			bool dont_spawn_hidden = true
		}
	}
}

spawns
{
	door
	{
		string type = "animation"
		bool update_scene = true
		res model { string url = "file:sample_door.sg" }
	}
	ball
	{
		string type = "simball"
		real radius = 0.5
	}
	trigger
	{
		string type = "simtrigger"
		real radius = 1.0
	}
}

sounds
{
	sample creak
	{
		string url = "file:sounds/ui_click.psn"
		real volume = 1.0
	}
	sample latch
	{
		string url = "file:sounds/ui_back.psn"
		real volume = 1.0
	}
	sample thud
	{
		string url = "file:sounds/tone_1khz.psn"
		real volume = 1.0
	}
}

particles
{
	dust { real duration = 2.5 }
}

characters
{
	// The sample character: its scene file, the parameter its blend tree
	// reads and the tree, which a puppet copies and binds to its own
	// animation node. The tree's root has no parameter: the impulse "fire"
	// takes the weight its input asks for and the locomotion blend the rest,
	// split between "idle" and "walk" by "speed" (0 to 1).
	hero
	{
		res model { string url = "file:sample_character.sg" }
		real speed = 0
		bt_blend blend_tree
		{
			bt_blend locomotion
			{
				string param = "speed"
				bt_play idle { string anim = "idle" }
				bt_play walk { string anim = "walk" }
			}
			bt_impulse fire
			{
				string anim = "fire"
				string animloop = "stop"
			}
		}
	}
}

level_state
{
	int door_opened = 0
}

game_events
{
	door_open
	{
		sound
		{
			"/sounds.creak"
			"/sounds.latch"
			"/sounds.thud"
		}
		particle { "/particles.dust" }
		toggle { "lamp" }
		script { "set /level_state.door_opened += 1" }
	}
}
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sgbuild FOLDER [SLAB_FOLDER...]\n");
    return 2;
  }
  const std::string folder = argv[1];
  RegisterEngineFactoryHolders();
  // The base device keeps vertex and index data in memory, which is all a
  // writer needs.
  CRenderDevice device;
  CRenderDevice::Set(&device);
  CFactoryContext factory;
  // The rating star's material array is the game's, which scrolls its UVs.
  CAppRenderMaterialArray::Register(factory);
  if (!WriteScene(factory, sgbuild::BuildRoom().Get(), folder + "/sample_level.sg") ||
      !WriteScene(factory, sgbuild::BuildDoor().Get(), folder + "/sample_door.sg") ||
      !WriteScene(factory, sgbuild::BuildCharacter().Get(), folder + "/sample_character.sg") ||
      !WriteScene(factory, sgbuild::BuildBoxman().Get(), folder + "/boxman.sg") ||
      !WriteScene(factory, sgbuild::BuildBoxmanAnims().Get(), folder + "/boxman_anims.sg") ||
      !WriteScene(factory, sgbuild::BuildSlimeCreature().Get(), folder + "/slime_creature.sg") ||
      !WriteScene(factory, sgbuild::BuildShieldSphere().Get(), folder + "/shield_sphere.sg") ||
      !WriteScene(factory, sgbuild::BuildSkyDome().Get(), folder + "/sky_dome.sg") ||
      !WriteScene(factory, sgbuild::BuildDoorSlab().Get(), folder + "/door_slab.sg") ||
      !WriteScene(factory, sgbuild::BuildSlabOutside().Get(), folder + "/slab_outside.sg") ||
      !WriteScene(factory, sgbuild::BuildMissionEnvironment().Get(), folder + "/slabs_environment.sg") ||
      !WriteScene(factory, sgbuild::BuildLevelEndDoors().Get(), folder + "/level_end_doors.sg") ||
      !WriteScene(factory, sgbuild::BuildLevelEndTransitions().Get(), folder + "/level_end_transitions.sg") ||
      !WriteScene(factory, sgbuild::BuildRatingStar().Get(), folder + "/rating_star.sg") ||
      !WriteScene(factory, sgbuild::BuildWorldMain().Get(), folder + "/ui_world_main.sg") ||
      !WriteScene(factory, sgbuild::BuildWorldForeground().Get(), folder + "/ui_world_foreground.sg") ||
      !WriteFile(folder + "/sample_level.hxx", kDatabase, sizeof kDatabase - 1)) {
    std::fprintf(stderr, "sgbuild: could not write the sample level into %s\n", folder.c_str());
    CRenderDevice::Set(nullptr);
    return 1;
  }
  for (int i = 0; i < sgbuild::kShaftCount; ++i) {
    const std::string file = folder + "/ui_shaft_" + std::to_string(i + 1) + ".sg";
    if (!WriteScene(factory, sgbuild::BuildShaft(i).Get(), file)) {
      std::fprintf(stderr, "sgbuild: could not write %s\n", file.c_str());
      CRenderDevice::Set(nullptr);
      return 1;
    }
  }
  for (auto list :
       {sgbuild::GetItemMeshes, sgbuild::GetWeaponMeshes, sgbuild::GetObjectMeshes, sgbuild::GetOutfitMeshes}) {
    unsigned count = 0;
    const sgbuild::SItemMesh* meshes = list(count);
    for (unsigned i = 0; i < count; ++i) {
      if (!WriteScene(factory, meshes[i].m_pBuild().Get(), folder + "/" + meshes[i].m_pFile)) {
        std::fprintf(stderr, "sgbuild: could not write %s into %s\n", meshes[i].m_pFile, folder.c_str());
        CRenderDevice::Set(nullptr);
        return 1;
      }
    }
  }
  for (int i = 2; i < argc; ++i) {
    if (!WriteSlabScene(factory, argv[i], folder)) {
      std::fprintf(stderr, "sgbuild: could not write the scene of %s into %s\n", argv[i], folder.c_str());
      CRenderDevice::Set(nullptr);
      return 1;
    }
  }
  CRenderDevice::Set(nullptr);
  return 0;
}
