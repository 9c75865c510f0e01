// floorsim: loads a generated floor the way the game does and plays it
// headless, then prints what happened and the SHA-256 of that transcript.
//
//   floorsim [--data <folder>] [--db <file>]... --chapter <name> --floor <n>
//            --seed <n> [--ticks <n>] [--platform-seed <n>] [--stage <name>]
//            [--stand] [--png <file> [--targets <folder>]]
//
// The game's application starts on the data folder ("gamedata" when not
// given) with a scratch user folder; each --db text source is then read into
// its database (the game's own chapters are in data/db/progress.hxx). The
// floor is then built with the calls the loading state makes (the mission
// database of the stage, "slabs_empty" by default, its resources, the
// difficulty and layout, the slabs, the outside meshes) and the play
// state's world creation, and the
// world is ticked at 1/60 s (3,600 ticks by default). A driver stands in for
// the player: once the entry lift has brought the player up (5 s), every
// half second it fires the next objective's event by running its generated
// script where the event would run it (the creature's own scripts for
// "OnDeath", the player's for "OnPickup_", the world's for "OnBreak_" and
// "OnInteract_"), or puts the player on the first cell of an area to step
// onto, whose "OnEnter_" the world's update then runs; once none is left
// it puts the player on the exit slab's exit trigger. With --stand it plays no objective: the
// player stands where the lift left it, and at the driver's first turn
// every creature is woken for good (the world's activity switch off) and
// told where the player stands; the transcript then notes each hit on or
// by the player ("hurt", with the attacker) and each change of an AI's
// mode ("ai"). The transcript lists the objects spawned
// (kind, id, cell), the objectives with their flags, "all_objective" after
// each change, the slabs' channels switched on, the console lines
// issued and the floor's end (as the line "console mission_complete
// slabs_empty"). The floor's content draws only from the level generator;
// every other draw comes from the platform's source, seeded with
// --platform-seed (0 by default). With --png, the world is then drawn once
// through its chase camera on the headless display (the game's 1024 x 768)
// and the frame is written as a PNG image; with --targets, the shadow and
// light-map targets that frame drew are written into the folder as
// "shadow.tga" (the depth, read through the copy shader) and "lightmap.tga".
// The time the ticks took goes to
// stderr. Exit status: 0 the floor was played, 1 it could not be loaded or
// the frame not written, 2 usage.

#include "FloorDriver.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  using namespace vost;
  SFloorSimOptions options;
  if (!ParseFloorSimOptions(argc, argv, options)) {
    std::fprintf(stderr, "%s", kFloorSimUsage);
    return 2;
  }
  CFloorSim sim(options);
  if (!sim.Start()) {
    std::fprintf(stderr, "floorsim: %s\n", sim.GetError().c_str());
    sim.Stop();
    return 1;
  }
  const auto begin = std::chrono::steady_clock::now();
  sim.Play();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::fputs(sim.GetTranscript().c_str(), stdout);
  std::printf("sha256 %s\n", sim.GetDigest().c_str());
  std::fprintf(stderr, "floorsim: %u ticks in %.3f s (%.1f times real time)\n", options.m_uTicks, seconds,
               seconds > 0 ? options.m_uTicks / 60.0 / seconds : 0.0);
  const bool framed =
      options.m_sPngPath.empty() || (sim.WriteFrame(options.m_sPngPath) &&
                                     (options.m_sTargetFolder.empty() || sim.WriteTargets(options.m_sTargetFolder)));
  if (!framed) std::fprintf(stderr, "floorsim: %s\n", sim.GetError().c_str());
  sim.Stop();
  return framed ? 0 : 1;
}
