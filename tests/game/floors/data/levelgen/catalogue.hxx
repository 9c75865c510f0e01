// The level generator's test catalogue: slabs, chapters, creature tiers and
// creatures that the game's own content can never move. Four chapters in shaft order:
// difficulty 0, 40 and 90 of 20 floors each, and a short one of 5 floors.
// Every slab but the restricted one serves shafts 0 to 3.
game
{
	current
	{
		string chapter = "ch_d0"
		int floor = 0
		uint level_seed = 0
	}
	chapters
	{
		chapter_def ch_d0
		{
			int difficulty = 0
			int stage_count = 20
		}
		chapter_def ch_d40
		{
			int difficulty = 40
			int stage_count = 20
		}
		chapter_def ch_d90
		{
			int difficulty = 90
			int stage_count = 20
		}
		chapter_def ch_short
		{
			int difficulty = 0
			int stage_count = 5
		}
	}
	slabs
	{
		// Three ordinary turns: each is used once before any repeats.
		game_slab_def turn_a
		{
			string slab_type = "turn"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def turn_b
		{
			string slab_type = "turn"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def turn_c
		{
			string slab_type = "turn"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def plain_dead_end
		{
			string slab_type = "dead_end"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def plain_straight
		{
			string slab_type = "straight"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def plain_split
		{
			string slab_type = "split"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def plain_cross
		{
			string slab_type = "cross"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		// Two entries: the entry slab is the difficulty index modulo 2.
		game_slab_def lift_entry_a
		{
			string slab_type = "dead_end"
			string slab_special = "entry"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def lift_entry_b
		{
			string slab_type = "dead_end"
			string slab_special = "entry"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def lift_exit
		{
			string slab_type = "dead_end"
			string slab_special = "exit"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		// An objective slab of every type: every expanded cell is a candidate.
		game_slab_def goal_dead_end
		{
			string slab_type = "dead_end"
			string slab_special = "objective"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def goal_turn
		{
			string slab_type = "turn"
			string slab_special = "objective"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def goal_straight
		{
			string slab_type = "straight"
			string slab_special = "objective"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def goal_split
		{
			string slab_type = "split"
			string slab_special = "objective"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def goal_cross
		{
			string slab_type = "cross"
			string slab_special = "objective"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def goal_final
		{
			string slab_type = "dead_end"
			string slab_special = "objective"
			vec3 ext = 0, 0, 0
			real health = 0
			bool final_floor_only = true
			int last_shaft = 3
		}
		// Never placed: the "nothing" set and a type outside the six names.
		game_slab_def void_cross
		{
			string slab_type = "cross"
			string slab_special = "nothing"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		game_slab_def odd_shape
		{
			string slab_type = "corner"
			vec3 ext = 0, 0, 0
			real health = 0
			int last_shaft = 3
		}
		// An unknown special is ordinary; this one serves the second chapter only.
		game_slab_def second_only_straight
		{
			string slab_type = "straight"
			string slab_special = "bonus"
			vec3 ext = 0, 0, 0
			real health = 0
			int first_shaft = 1
			int last_shaft = 1
		}
	}
	difficulty
	{
		type_weights
		{
			tier_0
			{
				int start_difficulty = 0
				real weight_a = 70
				real weight_b = 20
				real weight_c = 10
				real weight_d = 0
				real weight_nest = 0
			}
			tier_10
			{
				int start_difficulty = 10
				real weight_a = 40
				real weight_b = 30
				real weight_c = 20
				real weight_d = 5
				real weight_nest = 5
			}
			tier_30
			{
				int start_difficulty = 30
				real weight_a = 20
				real weight_b = 30
				real weight_c = 30
				real weight_d = 10
				real weight_nest = 10
			}
		}
	}
	actor
	{
		// Weighed by their difficulty ranges; "gorran_x_A_C" is of kind A, the
		// empty range of "gorran_B_flat" weighs 0, "gorran_nest" keeps the
		// defaults 0..50, and the last two are no Gorran.
		node gorran_A1
		{
			int min_difficulty = 0
			int max_difficulty = 30
			string type = "game_char"
		}
		node gorran_A2
		{
			int min_difficulty = 10
			int max_difficulty = 60
			string type = "game_char"
		}
		node gorran_x_A_C
		{
			int min_difficulty = 0
			int max_difficulty = 50
			string type = "game_char"
		}
		node gorran_B
		{
			int min_difficulty = 5
			int max_difficulty = 70
			string type = "game_char"
		}
		node gorran_B_flat
		{
			int min_difficulty = 40
			int max_difficulty = 40
			string type = "game_char"
		}
		node gorran_C
		{
			int min_difficulty = 20
			int max_difficulty = 100
			string type = "game_char"
		}
		node gorran_D_brute
		{
			int min_difficulty = 30
			int max_difficulty = 150
			string type = "game_char"
		}
		node gorran_nest
		{
			string type = "game_char"
		}
		node Gorran_A3
		{
			int min_difficulty = 0
			int max_difficulty = 50
			string type = "game_char"
		}
		node guard
		{
			int min_difficulty = 0
			int max_difficulty = 50
			string type = "game_char"
		}
}
