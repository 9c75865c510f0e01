// A catalogue whose objective slabs all serve only a chapter's last floor:
// on any other floor no cell can carry an objective.
game
{
	current
	{
		string chapter = "ch_final"
		int floor = 0
	}
	chapters
	{
		chapter_def ch_final
		{
			int stage_count = 5
		}
	}
	slabs
	{
		game_slab_def plain_dead_end
		{
			string slab_type = "dead_end"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def plain_turn
		{
			string slab_type = "turn"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def plain_straight
		{
			string slab_type = "straight"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def plain_split
		{
			string slab_type = "split"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def plain_cross
		{
			string slab_type = "cross"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def lift_entry
		{
			string slab_type = "dead_end"
			string slab_special = "entry"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def lift_exit
		{
			string slab_type = "dead_end"
			string slab_special = "exit"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def goal_dead_end
		{
			string slab_type = "dead_end"
			string slab_special = "objective"
			vec3 ext = 0, 0, 0
			real health = 0
			bool final_floor_only = true
		}
		game_slab_def goal_turn
		{
			string slab_type = "turn"
			string slab_special = "objective"
			vec3 ext = 0, 0, 0
			real health = 0
			bool final_floor_only = true
		}
		game_slab_def goal_straight
		{
			string slab_type = "straight"
			string slab_special = "objective"
			vec3 ext = 0, 0, 0
			real health = 0
			bool final_floor_only = true
		}
		game_slab_def goal_split
		{
			string slab_type = "split"
			string slab_special = "objective"
			vec3 ext = 0, 0, 0
			real health = 0
			bool final_floor_only = true
		}
		game_slab_def goal_cross
		{
			string slab_type = "cross"
			string slab_special = "objective"
			vec3 ext = 0, 0, 0
			real health = 0
			bool final_floor_only = true
		}
	}
}
