// The combo specials ("/game.combo.specials"): the timed powers the player
// fires from the slots the combo meter unlocks. Each lasts "duration"
// seconds, can fire again "cooldown" seconds after it ends, plays the
// effect "player_fx" on the player (the ring of frost where the player
// stands) and shows its "icon" (a tile of the UI plate) with its name. The
// "name" says what firing it does (data/locale/en.hxx names it to the
// player under that key). The outfit's "combo_specials" node puts them into
// slots. An effect child
// with "afflict_dur" afflicts for as long as the special lasts.
// "/game.fx.combo" holds their effects.
game
{
	combo
	{
		specials
		{
			combo_special_def full_heal
			{
				real cooldown = 45
				real duration = 2
				string player_fx = "/game.fx.combo.heal"
				string name = "full_heal"
				string desc = "combo.full_heal.desc"
				box icon { string box = "COMBO_HEAL" }
			}
			combo_special_def speed_boost
			{
				real cooldown = 30
				real duration = 8
				string player_fx = "/game.fx.combo.speed"
				string name = "speed_boost"
				string desc = "combo.speed_boost.desc"
				box icon { string box = "COMBO_SPEED" }
			}
			combo_special_def damage_boost
			{
				real cooldown = 40
				real duration = 10
				string player_fx = "/game.fx.combo.damage"
				string name = "damage_boost"
				string desc = "combo.damage_boost.desc"
				box icon { string box = "COMBO_DAMAGE" }
			}
			combo_special_def heat_nullifier
			{
				real cooldown = 40
				real duration = 10
				string player_fx = "/game.fx.combo.cooling"
				string name = "heat_nullifier"
				string desc = "combo.heat_nullifier.desc"
				box icon { string box = "COMBO_COOLING" }
			}
			combo_special_def ring_of_frost
			{
				real cooldown = 50
				real duration = 4
				string player_fx = "/game.fx.combo.frost_ring"
				string name = "ring_of_frost"
				string desc = "combo.ring_of_frost.desc"
				box icon { string box = "COMBO_FROST" }
			}
			combo_special_def bullet_time
			{
				real cooldown = 60
				real duration = 6
				string player_fx = "/game.fx.combo.bullet_time"
				string name = "bullet_time"
				string desc = "combo.bullet_time.desc"
				box icon { string box = "COMBO_BULLET_TIME" }
			}
			combo_special_def life_steal
			{
				real cooldown = 45
				real duration = 10
				string player_fx = "/game.fx.combo.life_steal"
				string name = "life_steal"
				string desc = "combo.life_steal.desc"
				box icon { string box = "COMBO_LIFE_STEAL" }
			}
		}
	}
	fx
	{
		combo
		{
			// A glow rising around the healed player.
			heal
			{
				CDBGameFX instance
				{
				}
			}
			// Streaks trailing the hastened player.
			speed
			{
				CDBGameFX instance
				{
				}
			}
			// A red aura while hits do double damage.
			damage
			{
				CDBGameFX instance
				{
				}
			}
			// Frost on the weapons while they do not heat up.
			cooling
			{
				CDBGameFX instance
				{
				}
			}
			// A ring of ice spreading from where the player stood; its chill
			// lasts as long as the special.
			frost_ring
			{
				CDBGameFX instance
				{
				}
				node chill
				{
					real afflict_dur = 4
				}
			}
			// The world slowing around the player.
			bullet_time
			{
				CDBGameFX instance
				{
				}
			}
			// A red thread from the player's hits back to the player.
			life_steal
			{
				CDBGameFX instance
				{
				}
			}
		}
	}
}
