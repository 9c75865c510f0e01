// The items and the equipment lists. "/game.fx" holds the effect
// definitions (an "instance" effect child each; the game clones it for every
// play). "/game.item" holds the pickups and other things that lie on the
// floor: their meshes are the scenes tools/sgbuild writes, their icons tiles
// of the front end's plate "/game.ui.atlas" (drawn by
// tools/plates/ui_plate.py), their "display" keys texts of
// data/locale/<language>.hxx. "/game.hats", "/game.gadgets" and "/game.perk"
// are the equipment lists the store and the loadouts look names up in; the
// outfits are in player.hxx beside the player they name.
game
{
	fx
	{
		// The effect a placed effect names when it names nothing else.
		default
		{
			CDBGameFX instance
			{
			}
		}
		item
		{
			// Played when an item is taken or used.
			pu_standard_use
			{
				CDBGameFX instance
				{
				}
			}
			// The glow a pickup shows while it lies on the floor.
			pu_standing
			{
				CDBGameFX instance
				{
				}
			}
			// The trap's burst at each firing.
			trap_burst
			{
				CDBGameFX instance
				{
					int channel = 2
				}
			}
		}
	}
	item
	{
		// Restores a quarter of the maximum health.
		game_item_def PU_HEAL
		{
			res mesh { string url = "file:pu_heal.sg" }
			string fx = "/game.fx.item.pu_standing"
			string display = "item.heal"
			bool consumable = true
			string pickup_effect = "heal"
			real pickup_value = 0.25
			box map_icon { string box = "ICON_HEAL" }
			box hud_icon { string box = "ICON_HEAL" }
		}
		game_item_def PU_CREDITS
		{
			res mesh { string url = "file:pu_credits.sg" }
			string fx = "/game.fx.item.pu_standing"
			string display = "item.credits"
			bool consumable = true
			string pickup_effect = "credits"
			real pickup_value = 50
			int collectible_type = 1
			box map_icon { string box = "ICON_CREDITS" }
			box hud_icon { string box = "ICON_CREDITS" }
		}
		game_item_def PU_AMMO
		{
			res mesh { string url = "file:pu_ammo.sg" }
			string fx = "/game.fx.item.pu_standing"
			string display = "item.ammo"
			bool consumable = true
			string pickup_effect = "ammo"
			real pickup_value = 1
			box map_icon { string box = "ICON_AMMO" }
			box hud_icon { string box = "ICON_AMMO" }
		}
		game_item_def PU_WEAPON_UPGRADE
		{
			res mesh { string url = "file:pu_weapon_upgrade.sg" }
			string fx = "/game.fx.item.pu_standing"
			string display = "item.weapon_upgrade"
			bool consumable = true
			string pickup_effect = "weapon_upgrade"
			real pickup_value = 1
			box map_icon { string box = "ICON_UPGRADE" }
			box hud_icon { string box = "ICON_UPGRADE" }
		}
		// Kept in the inventory; doors that want it show the locked icon.
		game_item_def KEY_CARD
		{
			res mesh { string url = "file:key_card.sg" }
			string fx = "/game.fx.item.pu_standing"
			string display = "item.key_card"
			real radius = 0.6
			int collectible_type = 2
			box hud_icon { string box = "ICON_KEY" }
			box locked_icon { string box = "ICON_LOCKED" }
		}
		// Not a pickup: bursts three times, a second apart, when someone
		// steps on it or shoots it, then leaves.
		game_item_def TRAP_MINE
		{
			res mesh { string url = "file:trap_mine.sg" }
			string display = "item.trap"
			bool pickup = false
			real radius = 0.5
			int intersection_max = 3
			real intersection_cd = 1.0
			real intersection_unspawn_delay = 0.5
			string intersection_fx = "/game.fx.item.trap_burst"
			bool intersection_on_dmg = true
		}
	}
	hats
	{
		// Worn on the head, as its icon shows it.
		game_equip_def cap
		{
			res mesh { string url = "file:hat_cap.sg" }
			string display = "hat.cap"
			string description = "hat.cap.desc"
			string slot = "hat"
			string mesh_attach = "head"
			int cost = 100
			box icon { string box = "ICON_HAT" }
		}
	}
	gadgets
	{
		game_equip_def motion_tracker
		{
			string display = "gadget.motion_tracker"
			string description = "gadget.motion_tracker.desc"
			string slot = "gadget"
			int cost = 250
			box icon { string box = "ICON_GADGET" }
		}
	}
	perk
	{
		game_equip_def thick_skin
		{
			string display = "perk.thick_skin"
			string description = "perk.thick_skin.desc"
			string slot = "perk"
			int cost = 300
			box icon { string box = "ICON_PERK" }
		}
	}
}
