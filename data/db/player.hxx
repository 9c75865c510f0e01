// The player's character. "no_armor" is the player a level makes when its
// loadout gives no outfit (or an empty one); the outfit of the same name is
// the test outfit whose "def" names it. The character is the "boxman"
// puppet; its combo specials (data/db/combo.hxx) are the five slots the
// combo meter fills, in the order the meter unlocks them.
game
{
	player
	{
		node no_armor
		{
			string type = "game_char"
			res scene { string url = "/puppets.boxman_scene" }
			res anim_set { string url = "/puppets.boxman_anims" }
			string blend_tree = "/puppets.boxman"
			real walk_anim_vel = 1.5
			real run_anim_vel = 4
			real crouch_anim_vel = 0.8
			real movement_speed = 1
			real max_health = 100
			// Without armour there is no shield (nor its visual to set up).
			real max_shield = 0
			combo_specials
			{
				string slot0 = "/game.combo.specials.full_heal"
				string slot1 = "/game.combo.specials.speed_boost"
				string slot2 = "/game.combo.specials.damage_boost"
				string slot3 = "/game.combo.specials.ring_of_frost"
				string slot4 = "/game.combo.specials.bullet_time"
				real special_cooldown_reduction = 0
				real special_duration_increase = 0
			}
		}
	}
	outfit
	{
		game_equip_def no_armor
		{
			string display = "outfit.no_armor"
			string description = "outfit.no_armor.desc"
			string def = "/game.player.no_armor"
			string slot = "outfit"
			int cost = 0
			// The player in plain fatigues (tools/plates/ui_plate.py).
			box icon { string box = "ICON_NO_ARMOR" }
		}
	}
}
