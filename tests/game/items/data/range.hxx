// The firing range's mission, over the query tests' room (queries.map: a
// walled room with one water cell): the hook of the crate "crate1" that
// the player's handgun breaks, and the range's own barrier and pillar. The
// hook is not exclusive, so that each run shows as one more running script
// until the manager's next update.
range
{
	OnBreak_crate1
	{
		bool exclusive = false
	}
}
game
{
	obj
	{
		// Breaks under a few shots and stays broken.
		game_obj_def range_barrier
		{
			res mesh { string url = "file:crate.sg" }
			vec3 ext = 1, 2, 1
			real health = 60
		}
		// Takes every shot and never breaks.
		game_obj_def range_pillar
		{
			res mesh { string url = "file:crate.sg" }
			vec3 ext = 1, 3, 1
			real health = 0
		}
	}
}
