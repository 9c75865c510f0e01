// The door tests' slab: the scene sgbuild writes ("door_slab.sg", its
// animation nodes with the one-second clips "anim_open" and "anim_close"),
// the key of the locked door, the mission's hooks of "door1" and "chest1"
// and the player's own scripts run when a locked door turns it away. The
// scripts are not exclusive, so that each run shows as one more running
// script until the manager's next update.
door_slab
{
	res scene { string url = "file:door_slab.sg" }
}
game
{
	item
	{
		// Opens the locked door "door1".
		game_item_def DOOR_KEY
		{
			string display = "item.door_key"
			box locked_icon { string box = "ICON_LOCKED" }
		}
		// A key without an icon of its own.
		game_item_def PLAIN_KEY
		{
			string display = "item.plain_key"
		}
	}
}
door_mission
{
	OnOpen_door1
	{
		bool exclusive = false
	}
	OnClose_door1
	{
		bool exclusive = false
	}
	OnInteract_chest1
	{
		bool exclusive = false
	}
}
door_player
{
	OnDoorLocked_door1
	{
		bool exclusive = false
	}
	OnDoorLocked
	{
		bool exclusive = false
	}
}
