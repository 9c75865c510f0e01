// The slabs the level generator chooses from (one definition each; its slab
// file "data/slabs/<name>" is built by tools/slabbuild from data/slabs/<name>/,
// its scene "<name>.sg" by tools/sgbuild from the same folder's tile map).
// The entry and exit slabs' scenes hold their elevators. An objective
// slab's "description" is the text key (data/locale) of the line its
// objectives make in the HUD's task list; the other slabs' are never shown.
// No footprint and no health: a slab is never stamped into the grid as an
// object and cannot break.
game
{
	slabs
	{
		game_slab_def slab_dead_end
		{
			string slab_type = "dead_end"
			res mesh { string url = "file:slab_dead_end.sg" }
			string description = "A plain dead end."
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_turn
		{
			string slab_type = "turn"
			res mesh { string url = "file:slab_turn.sg" }
			string description = "A plain turn."
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_straight
		{
			string slab_type = "straight"
			res mesh { string url = "file:slab_straight.sg" }
			string description = "A plain straight."
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_split
		{
			string slab_type = "split"
			res mesh { string url = "file:slab_split.sg" }
			string description = "A plain split."
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_cross
		{
			string slab_type = "cross"
			res mesh { string url = "file:slab_cross.sg" }
			string description = "A plain cross."
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_entry
		{
			string slab_type = "dead_end"
			string slab_special = "entry"
			res mesh { string url = "file:slab_entry.sg" }
			// The lift runs whether or not the slab is in view.
			bool active = true
			string description = "The floor's way in."
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_exit
		{
			string slab_type = "dead_end"
			string slab_special = "exit"
			res mesh { string url = "file:slab_exit.sg" }
			// The lift runs whether or not the slab is in view.
			bool active = true
			string description = "The floor's way out."
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_objective_dead_end
		{
			string slab_type = "dead_end"
			string slab_special = "objective"
			res mesh { string url = "file:slab_objective_dead_end.sg" }
			string description = "objv_slab"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_objective_turn
		{
			string slab_type = "turn"
			string slab_special = "objective"
			res mesh { string url = "file:slab_objective_turn.sg" }
			string description = "objv_slab"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_objective_straight
		{
			string slab_type = "straight"
			string slab_special = "objective"
			res mesh { string url = "file:slab_objective_straight.sg" }
			string description = "objv_slab"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_objective_split
		{
			string slab_type = "split"
			string slab_special = "objective"
			res mesh { string url = "file:slab_objective_split.sg" }
			string description = "objv_slab"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_objective_cross
		{
			string slab_type = "cross"
			string slab_special = "objective"
			res mesh { string url = "file:slab_objective_cross.sg" }
			string description = "objv_slab"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		game_slab_def slab_final_dead_end
		{
			string slab_type = "dead_end"
			string slab_special = "objective"
			bool final_floor_only = true
			res mesh { string url = "file:slab_final_dead_end.sg" }
			string description = "objv_slab_final"
			vec3 ext = 0, 0, 0
			real health = 0
		}
		// What the floor's culler shows beyond a closed side or corner of
		// the layout cell in view: a solid mass (tools/sgbuild).
		node outside_a
		{
			res mesh { string url = "file:slab_outside.sg" }
		}
	}
	// What a slab's locators stand for: the floor's checkpoint on every slab,
	// the player's start on the entry slab's lift and the objective slabs'
	// things.
	slab_points
	{
		node checkpoint
		{
			string type = "checkpoint"
		}
		node startpoint
		{
			string type = "startpoint"
		}
		// The objective slabs' things to destroy and to use.
		game_obj_def objective_crate
		{
			res mesh { string url = "file:crate.sg" }
			vec3 ext = 1, 1, 1
			real health = 100
			bool is_breakable = true
		}
		game_obj_def objective_terminal
		{
			res mesh { string url = "file:terminal.sg" }
			vec3 ext = 1, 1.5, 1
			real health = 0
			real interact_radius = 1.5
			bool is_interact = true
		}
	}
}
