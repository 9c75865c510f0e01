// The names of the factions and of the surface materials, and the codes they
// stand for. Names compare byte by byte with only "A" to "Z" folded, so
// "graywater" and "GrayWater" name the same faction while bytes of 128 and
// above must match exactly.

#include "foundation/MapPolicies.h"
#include "gameworld/GameWorld.h"

namespace vost {

namespace {

const char* const kFactionNames[kFactionCount] = {"Artemis", "Neutral", "Bandit", "Graywater",
                                                  "Ranger",  "Alien",   "Insane"};

struct SMaterialName {
  i32 m_iCode;
  const char* m_pszName;
};

const SMaterialName kMaterialNames[] = {
    {kMaterialDirt, "dirt"},   {kMaterialWood, "wood"},   {kMaterialMetal, "metal"}, {kMaterialStone, "stone"},
    {kMaterialWater, "water"}, {kMaterialDeath, "death"}, {kMaterialFlesh, "flesh"}, {kMaterialGorran, "gorran"},
};

bool SameName(const String& name, const char* known) { return TCaseBlindCompare<String>::Equal(name, String(known)); }

}  // namespace

i32 CGameWorld::FactionFromName(const String& name) {
  for (i32 faction = 0; faction < kFactionCount; ++faction) {
    if (SameName(name, kFactionNames[faction])) return faction;
  }
  return kFactionNeutral;
}

i32 CGameWorld::MaterialFromName(const String& name, i32 fallback) {
  for (const SMaterialName& material : kMaterialNames) {
    if (SameName(name, material.m_pszName)) return material.m_iCode;
  }
  return fallback;
}

String CGameWorld::MaterialName(i32 code) {
  for (const SMaterialName& material : kMaterialNames) {
    if (material.m_iCode == code) return String(material.m_pszName);
  }
  return String(kMaterialNames[0].m_pszName);
}

bool CGameWorld::IsPlainMaterial(u32 code) {
  return !(code - 1 < 4 || code == static_cast<u32>(kMaterialDeath) || code == static_cast<u32>(kMaterialFlesh));
}

}  // namespace vost
