// The damage, affliction and loadout tests' content: "slime", a creature on
// sgbuild's "slime_creature" scene (boxman with a "slimeEmitter" point) with
// the four affliction and death effects; the hooks a hit may run, as empty
// scripts; a loadout of a hat, four weapon slots, two gadgets (one of them
// a door definition) and a perk; and an outfit whose "def" names a second
// character definition with its own puppet keys; and a plain item.
damage_tests
{
	res slime_scene { string url = "file:slime_creature.sg" }
	fx
	{
		death_fx { CDBGameFX instance { } }
		burn_fx { CDBGameFX instance { } }
		electrify_fx { CDBGameFX instance { } }
		freeze_fx { CDBGameFX instance { } }
	}
	scripts
	{
		node OnDamage { }
		node OnHealth75 { }
		node OnHealth50 { }
		node OnHealth25 { }
		node OnDeath { }
		node OnShield75 { }
		node OnShield50 { }
		node OnShield25 { }
		node OnShield0 { }
	}
	node slime
	{
		string type = "game_char"
		res scene { string url = "/damage_tests.slime_scene" }
		res anim_set { string url = "/puppets.boxman_anims" }
		string blend_tree = "/puppets.boxman"
		real walk_anim_vel = 1.5
		real run_anim_vel = 4
		real crouch_anim_vel = 0.8
		real movement_speed = 1
		real max_health = 100
		real max_shield = 0
		string death_fx = "/damage_tests.fx.death_fx"
		string burn_fx = "/damage_tests.fx.burn_fx"
		string electrify_fx = "/damage_tests.fx.electrify_fx"
		string freeze_fx = "/damage_tests.fx.freeze_fx"
	}
	// The outfit's model: the boxman puppet, slower, with its own figures.
	node suit_model
	{
		string type = "game_char"
		res scene { string url = "/puppets.boxman_scene" }
		res anim_set { string url = "/puppets.boxman_anims" }
		string blend_tree = "/puppets.boxman"
		real walk_anim_vel = 1.2
		real run_anim_vel = 3
		real crouch_anim_vel = 0.6
		real movement_speed = 0.8
		real max_health = 40
		real max_shield = 0
	}
	// A definition that builds no puppet.
	node hollow_model
	{
		string type = "game_char"
	}
	game_loadout loadout
	{
		string hat = "test_cap"
		string weapon0 = "rifle"
		string weapon1 = "pistol"
		string grenade0 = "frag"
		string grenade1 = "baton"
		string gadget0 = "scanner"
		string gadget1 = "door_gadget"
		string perk = "tough"
	}
}

game
{
	// A plain carried item the "item" query counts.
	item
	{
		game_item_def token
		{
			res mesh { string url = "/puppets.shield_sphere" }
		}
	}
	hats
	{
		game_equip_def test_cap
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string slot = "hat"
			effect0
			{
				string type = "MOD_MAX_HEALTH"
				real amount = 0.5
			}
		}
	}
	gadgets
	{
		game_equip_def scanner
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string slot = "gadget"
		}
		game_objdoor_def door_gadget
		{
			vec3 ext = 1, 2, 1
		}
	}
	perk
	{
		game_equip_def tough
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string slot = "perk"
		}
	}
	outfit
	{
		game_equip_def suit
		{
			string def = "/damage_tests.suit_model"
			string slot = "outfit"
		}
		game_equip_def bare
		{
			string slot = "outfit"
		}
		game_equip_def hollow
		{
			string def = "/damage_tests.hollow_model"
			string slot = "outfit"
		}
	}
}
