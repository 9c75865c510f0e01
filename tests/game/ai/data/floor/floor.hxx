// The headless floor: the world node of a hand-made level over the grid of
// floor.map (cell keys are (z + 0x7fff) << 16 | (x + 0x7fff)), the player's
// start point, the test outfit that makes the player of data/db/actors.hxx,
// and the scripts.
//  - player_start at (5, 5) facing +x; the level's forced loadout dresses
//    the player in "floor_player", whose "def" is "/game.actor.player" (its
//    pistol and rifle come with it);
//  - guard_1 at (26, 30) facing the yard's entrance (-z), on the three-node
//    path "patrol" (26, 30) -> (30, 27) -> (30, 24) toward that entrance, so
//    the player coming in stands in its view; guard_2 at (31, 33) facing -x;
//    both "/game.actor.guard" with the guard pistol;
//  - the door of data/db/doors.hxx in the wall at (8, 20);
//  - the player's scripts ("local_actor") make it immortal, keep guard_1
//    awake for 60 s, send guard_1 along its path one way and guard_2 after
//    guard_1 at the lowest priority ("guard"), which noticing the player
//    outranks (a calm-priority follow would keep it following); each
//    guard's "OnAggro" and "OnDeath" count their runs in the world's
//    variables "all_aggro_<name>" and "all_dead_<name>".
floor_world
{
	locators
	{
		gloc player_start
		{
			uint a = 0x80048004
			uint la = 0x80048005
			string d = "/floor_defs.start"
		}
		gloc guard_1
		{
			uint a = 0x801d8019
			uint la = 0x801c8019
			string d = "/game.actor.guard"
			string task = "idle"
			string patrol_path = "patrol"
		}
		gloc guard_2
		{
			uint a = 0x8020801e
			uint la = 0x8020801d
			string d = "/game.actor.guard"
			string task = "idle"
		}
		gloc door_1
		{
			uint a = 0x80138007
			uint la = 0x80148007
			string d = "/game.obj.door"
		}
	}
	paths
	{
		gpath patrol
		{
			gpnode p0
			{
				uint a = 0x801d8019
			}
			gpnode p1
			{
				uint a = 0x801a801d
				real wait = 2
			}
			gpnode p2
			{
				uint a = 0x8017801d
			}
		}
	}
	script
	{
		game_loadout forced_loadout
		{
			string outfit = "floor_player"
		}
		mission
		{
		}
		local_actor
		{
			OnStart
			{
				f_cmd immortal
				{
					string cmd = "signal local_actor immortal"
				}
				f_cmd awake
				{
					string cmd = "signal guard_1 oov 60"
				}
				f_cmd oneway
				{
					string cmd = "signal guard_1 patrol_oneway"
				}
				f_cmd follow
				{
					string cmd = "signal guard_2 follow guard_1 guard"
				}
			}
		}
		guard_1
		{
			OnAggro
			{
				f_set marker
				{
					string a = "all_aggro_guard_1"
					string b = "all_aggro_guard_1"
					string c = "1"
				}
			}
			OnDeath
			{
				f_set marker
				{
					string a = "all_dead_guard_1"
					string b = "all_dead_guard_1"
					string c = "1"
				}
			}
		}
		guard_2
		{
			OnAggro
			{
				f_set marker
				{
					string a = "all_aggro_guard_2"
					string b = "all_aggro_guard_2"
					string c = "1"
				}
			}
			OnDeath
			{
				f_set marker
				{
					string a = "all_dead_guard_2"
					string b = "all_dead_guard_2"
					string c = "1"
				}
			}
		}
	}
}
floor_defs
{
	node start
	{
		string type = "startpoint"
	}
}
game
{
	outfit
	{
		game_equip_def floor_player
		{
			string def = "/game.actor.player"
			string slot = "outfit"
		}
	}
}
