// The player's character. "no_armor" is the player a level makes when its
// loadout gives no outfit (or an empty one); the outfit of the same name is
// the test outfit whose "def" names it. "light_armor" and "heavy_armor" are
// the armoured players their outfits name: more health and a shield, less
// speed. Each is the "boxman" puppet in the figure of its outfit, drawn
// as the outfit's picture shows it (fatigues, then steel or gunmetal
// plates: tools/sgbuild/Outfits.cpp); its combo specials (data/db/combo.hxx)
// are the five slots the combo meter fills, in the order the meter unlocks
// them. An outfit costs "cost" credits (the weapons' scale, weapons.hxx)
// and shows its picture ("icon", tools/plates/ui_plate.py). The figure
// cannot twist at the waist: standing, the player turns the whole body to
// its aim once that is 20 degrees off, so that the gun points where it
// shoots.
game
{
	player
	{
		node no_armor
		{
			string type = "game_char"
			res scene { string url = "/puppets.player_scene" }
			res anim_set { string url = "/puppets.boxman_anims" }
			string blend_tree = "/puppets.boxman"
			real walk_anim_vel = 1.5
			real run_anim_vel = 4
			real crouch_anim_vel = 0.8
			real aim_rot_lb_threshold = 20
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
		node light_armor
		{
			string type = "game_char"
			res scene { string url = "/puppets.player_light_armor_scene" }
			res anim_set { string url = "/puppets.boxman_anims" }
			string blend_tree = "/puppets.boxman"
			real walk_anim_vel = 1.5
			real run_anim_vel = 4
			real crouch_anim_vel = 0.8
			real aim_rot_lb_threshold = 20
			real movement_speed = 0.95
			real max_health = 125
			real max_shield = 50
			real shield_regen = 5
			shield
			{
				res mesh { string url = "/puppets.shield_sphere" }
				string hitFX = "/game.fx.actor.shield_hit"
				string goneFX = "/game.fx.actor.shield_gone"
				string mesh_attach = "body"
				argb color = 0.6, 0.4, 0.8, 1
				argb colorCriticalEnergyLevel = 0.6, 1, 0.3, 0.2
				argb colorImpact = 1, 1, 1, 1
			}
			combo_specials
			{
				string slot0 = "/game.combo.specials.full_heal"
				string slot1 = "/game.combo.specials.speed_boost"
				string slot2 = "/game.combo.specials.heat_nullifier"
				string slot3 = "/game.combo.specials.bullet_time"
				string slot4 = "/game.combo.specials.life_steal"
				real special_cooldown_reduction = 0.1
				real special_duration_increase = 0
			}
		}
		node heavy_armor
		{
			string type = "game_char"
			res scene { string url = "/puppets.player_heavy_armor_scene" }
			res anim_set { string url = "/puppets.boxman_anims" }
			string blend_tree = "/puppets.boxman"
			real walk_anim_vel = 1.5
			real run_anim_vel = 4
			real crouch_anim_vel = 0.8
			real aim_rot_lb_threshold = 20
			real movement_speed = 0.8
			real max_health = 200
			real max_shield = 100
			real shield_regen = 4
			shield
			{
				res mesh { string url = "/puppets.shield_sphere" }
				string hitFX = "/game.fx.actor.shield_hit"
				string goneFX = "/game.fx.actor.shield_gone"
				string mesh_attach = "body"
				argb color = 0.6, 0.4, 0.8, 1
				argb colorCriticalEnergyLevel = 0.6, 1, 0.3, 0.2
				argb colorImpact = 1, 1, 1, 1
			}
			combo_specials
			{
				string slot0 = "/game.combo.specials.full_heal"
				string slot1 = "/game.combo.specials.damage_boost"
				string slot2 = "/game.combo.specials.heat_nullifier"
				string slot3 = "/game.combo.specials.ring_of_frost"
				string slot4 = "/game.combo.specials.life_steal"
				real special_cooldown_reduction = 0
				real special_duration_increase = 0.2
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
			int cost = 100
			// The player in plain fatigues.
			box icon { string box = "ICON_NO_ARMOR" }
		}
		game_equip_def light_armor
		{
			string display = "outfit.light_armor"
			string description = "outfit.light_armor.desc"
			string def = "/game.player.light_armor"
			string slot = "outfit"
			int cost = 800
			box icon { string box = "ARMOR_LIGHT" }
		}
		game_equip_def heavy_armor
		{
			string display = "outfit.heavy_armor"
			string description = "outfit.heavy_armor.desc"
			string def = "/game.player.heavy_armor"
			string slot = "outfit"
			int cost = 2000
			box icon { string box = "ARMOR_HEAVY" }
		}
	}
}
