// The doors, elevator bridges and stations of a floor: "/game.obj" holds
// their definitions, "/game.fx.obj" the effects they play. None has a mesh
// of its own: each binds to an animation node of its slab and plays that
// node's "anim_open" and "anim_close". A door or bridge takes the nearest
// node; a station the one its instance's "anim_obj" names ("#auto#": the
// nearest). A bridge's two heights and its speed are its instance's
// ("active_height", "inactive_height", "speed"). Flow scripts
// "OnOpen_<name>" and "OnClose_<name>" run when the door of that name opens
// or closes, "OnInteract_<name>" when a character opens the chest of that
// name.
game
{
	fx
	{
		obj
		{
			// The leaf sliding aside.
			door_open
			{
				CDBGameFX instance
				{
				}
			}
			// The leaf sliding shut.
			door_close
			{
				CDBGameFX instance
				{
				}
			}
			// A station's lid or hatch opening and shutting.
			station_open
			{
				CDBGameFX instance
				{
				}
			}
			station_close
			{
				CDBGameFX instance
				{
				}
			}
		}
	}
	obj
	{
		// Frees its doorway as soon as it starts to open.
		game_objdoor_def door
		{
			vec3 ext = 1, 2, 1
			real health = 0
			real interact_radius = 1.5
			string open_fx = "/game.fx.obj.door_open"
			string close_fx = "/game.fx.obj.door_close"
			real timed = 0
		}
		// A heavy door: the doorway stays blocked for two seconds after it
		// starts to open.
		game_objdoor_def door_timed
		{
			vec3 ext = 1, 2, 1
			real health = 0
			real interact_radius = 1.5
			string open_fx = "/game.fx.obj.door_open"
			string close_fx = "/game.fx.obj.door_close"
			real timed = 2
		}
		// Raises or lowers the floor of its cell; placed with
		// "active_height" 0, "inactive_height" -4 and "speed" 2 it sinks
		// four units in two seconds when opened ("speed" 0: at once).
		game_objbridge_def bridge
		{
			vec3 ext = 1, 1, 1
			real health = 0
			real interact_radius = 1.5
		}
		// Refills every carried weapon; closes itself five seconds after
		// it has opened.
		game_objammo_def ammo_cache
		{
			vec3 ext = 1, 1, 1
			real health = 0
			real interact_radius = 1.5
			string open_fx = "/game.fx.obj.station_open"
			string close_fx = "/game.fx.obj.station_close"
			real cooldown = 5
		}
		// Opened once; its "OnInteract_" script gives what it holds.
		game_objloot_def loot_chest
		{
			vec3 ext = 1, 1, 1
			real health = 0
			real interact_radius = 1.5
			string open_fx = "/game.fx.obj.station_open"
			string close_fx = "/game.fx.obj.station_close"
		}
		// Heals half the user's health and 25 shield points; closes itself
		// five seconds after it has opened.
		game_objmed_def med_station
		{
			vec3 ext = 1, 1, 1
			real health = 0
			real interact_radius = 1.5
			string open_fx = "/game.fx.obj.station_open"
			string close_fx = "/game.fx.obj.station_close"
			real health_restore = 0.5
			real shield_restore = 25
			real cooldown = 5
		}
	}
}
