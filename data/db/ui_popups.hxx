// The front end's popups: the first shaft's intro, which the MENU state
// queues until the first floor of the first chapter has been started, and
// the three loadout refusals of the stage start (a weapon slot empty, no
// outfit, the same weapon twice). Each gives its "title" and "message" as
// text keys. Plain nodes for now: the popup node kind comes with the menu
// screens, and until then the front end shows none of them.
game
{
	ui
	{
		intro_shaft1
		{
			string title = "popup_intro_shaft1_title"
			string message = "popup_intro_shaft1_message"
		}
		popup_must_equip_weapon
		{
			string title = "popup_loadout_title"
			string message = "popup_must_equip_weapon_message"
		}
		popup_must_equip_armor
		{
			string title = "popup_loadout_title"
			string message = "popup_must_equip_armor_message"
		}
		popup_same_weapon
		{
			string title = "popup_loadout_title"
			string message = "popup_same_weapon_message"
		}
	}
}
