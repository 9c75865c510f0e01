// The placed objects of a floor: "/game.obj" holds their definitions
// (game_obj_def), "/game.fx.obj" the effects they play. Their meshes are the
// scenes tools/sgbuild writes ("crate.sg" ...); a mesh with "intact" and
// "broken" children shows one or the other. Flow scripts named
// "OnBreak_<name>" and "OnInteract_<name>" run when the placed object of
// that name breaks or is used. The alarm and the ship are set pieces driven
// by channels and scripts.
game
{
	fx
	{
		obj
		{
			// The crate bursts into splinters.
			crate_break
			{
				CDBGameFX instance
				{
				}
			}
			// Dust settling over the broken crate.
			crate_debris
			{
				CDBGameFX instance
				{
				}
			}
			// The faint shimmer of a crate that holds something.
			crate_glint
			{
				CDBGameFX instance
				{
				}
			}
			// The charge's fuse, lit when its countdown starts.
			charge_fuse
			{
				CDBGameFX instance
				{
					int channel = 2
				}
			}
			// The charge going off.
			charge_blast
			{
				CDBGameFX instance
				{
					int channel = 2
				}
			}
			// The ship's engines flaring as it sets down, and as it lifts.
			ship_landing
			{
				CDBGameFX instance
				{
				}
			}
			ship_takeoff
			{
				CDBGameFX instance
				{
				}
			}
			// Dust and engine hum around the landed ship.
			ship_idle
			{
				CDBGameFX instance
				{
				}
			}
		}
	}
	obj
	{
		// Breaks when shot and stands again five seconds later.
		game_obj_def crate
		{
			res mesh { string url = "file:crate.sg" }
			vec3 ext = 1, 1, 1
			real health = 100
			real auto_repair = 5
			string break_fx = "/game.fx.obj.crate_break"
			string after_break_fx = "/game.fx.obj.crate_debris"
			string object_fx = "/game.fx.obj.crate_glint"
			vec3 break_fx_offset = 0, 0.5, 0
		}
		// Counts down three seconds once hit, then goes off.
		game_obj_def charge
		{
			res mesh { string url = "file:charge.sg" }
			vec3 ext = 1, 0.5, 1
			real health = 50
			real break_countdown = 3
			string break_countdown_fx = "/game.fx.obj.charge_fuse"
			string break_fx = "/game.fx.obj.charge_blast"
			vec3 break_countdown_fx_offset = 0, 0.4, 0
		}
		// A vending machine: its breaking counts for the achievements.
		game_obj_def vending_machine
		{
			res mesh { string url = "file:vending_machine.sg" }
			vec3 ext = 1, 2, 1
			real health = 200
			bool is_vending = true
			string break_fx = "/game.fx.obj.crate_break"
			vec3 break_fx_offset = 0, 1, 0
		}
		// On while someone living stands on it: turning off is a break that
		// keeps its footprint, turning on a repair.
		game_obj_def pressure_plate
		{
			res mesh { string url = "file:pressure_plate.sg" }
			bool always_ground = true
			vec3 ext = 1, 0.1, 1
			real health = 1
			bool keep_collision_on_break = true
			bool auto_interact = true
			real interact_radius = 0.5
		}
		// Used by hand with the key card, which it takes.
		game_obj_def terminal
		{
			res mesh { string url = "file:terminal.sg" }
			vec3 ext = 1, 1.5, 1
			real health = 0
			real interact_radius = 1.5
			string consumed_item = "KEY_CARD"
			box hud_icon { string box = "ICON_LOCKED" }
		}
		// Its beacon shows while channel 3 is set; a placement may give
		// another "channel".
		game_objalarm_def alarm
		{
			res mesh { string url = "file:alarm.sg" }
			vec3 ext = 1, 1.5, 1
			real health = 0
			int channel = 3
			string active_obj = "beacon"
		}
		// Lands and takes off when the scripts say; landed, it holds its
		// four by three cells. A placement with "start_landed" false
		// starts it airborne.
		game_objship_def ship
		{
			res mesh { string url = "file:ship.sg" }
			vec3 ext = 4, 2, 3
			real health = 0
			int mat = 3
			string landing_fx = "/game.fx.obj.ship_landing"
			string takeoff_fx = "/game.fx.obj.ship_takeoff"
			string idle_fx = "/game.fx.obj.ship_idle"
		}
	}
}
