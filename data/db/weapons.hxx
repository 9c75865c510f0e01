// The weapons: "/game.weapon1h" holds the one-handed, "/game.weapon2h" the
// two-handed ones, "/game.grenade" the thrown ones; a character or loadout
// names them by their node names. Each names its effect set under
// "/game.weapon_fx" ("fx"): its sounds (samples of samples.hxx), muzzle
// emitter and light, hit effects per surface (the "/game.fx.hit" sequences
// of effects.hxx) and the projectile's look.
// The meshes are the scenes tools/sgbuild writes (each with a "muzzle" and
// a "flash" object), the icons and the makers' brand marks (which the
// in-game loadout cards show) tiles of "/game.ui.atlas", the
// "type_displayname" keys texts of data/locale/<language>.hxx.
// The player's weapons (the one- and two-handed lists, which the front
// end's loadout page shows) each cost "cost" credits (a floor pays from 75
// up: the pistol costs about two floors' pay, the rifle about twenty) and
// heat up: each projectile adds "heat_per_shot", a hot weapon cools in
// "heat_cooling_duration" seconds, and the seconds of continuous fire
// before it overheats are the heatsink the loadout shows (8 for the pistol
// up to 16 for the rifle; the flamethrower's 4 grows to 22 with its heat
// upgrades). A blade's strike sends no projectile, so its heat is only the
// figure the loadout rates it by.
game
{
	weapon1h
	{
		// A handgun. Its damage is a whole hundred-fold, so a compiled file
		// holds the hundredth exactly.
		game_weapon_def pistol
		{
			res mesh { string url = "file:weapon_pistol.sg" }
			box icon { string box = "ICON_PISTOL" }
			box brand { string box = "LOGO_QUARVEL" }
			string anim_class = "gun"
			string fx = "standard"
			int noise = 3
			string m_type = "handgun"
			string type_displayname = "weapon.type.handgun"
			string display = "weapon.pistol"
			int magazine = 12
			int ammo_max = 120
			int ammo_pu = 12
			int fire_count = 1
			real fire_rate = 4
			real reload_dur = 1.2
			real weight_factor = 0.1
			real dmg_min = 25
			real ui_damage = 25
			real dmg_crit = 2
			real eff_range = 12
			real bullet_spread = 0.2
			real heat_per_shot = 0.15625
			real overheat_duration = 2
			real heat_cooling_duration = 2
			int cost = 300
		}
	}
	weapon2h
	{
		// Eight pellets a shot, which share its damage.
		game_weapon_def shotgun
		{
			res mesh { string url = "file:weapon_shotgun.sg" }
			box icon { string box = "ICON_SHOTGUN" }
			box brand { string box = "LOGO_QUARVEL" }
			string anim_class = "rifle"
			string fx = "standard"
			int noise = 6
			string m_type = "shotgun"
			string type_displayname = "weapon.type.shotgun"
			string display = "weapon.shotgun"
			int magazine = 6
			int ammo_max = 48
			int ammo_pu = 6
			int fire_count = 8
			real fire_rate = 1.2
			real reload_dur = 2
			real weight_factor = 0.2
			real dmg_min = 96
			real dmg_crit = 1.5
			real ui_damage = 96
			real eff_range = 7
			real bullet_spread = 1.5
			real heat_per_shot = 0.0625
			real overheat_duration = 2.5
			real heat_cooling_duration = 2
			int cost = 600
		}
		// Automatic; winds up for half a second, also on a game controller.
		game_weapon_def rifle
		{
			res mesh { string url = "file:weapon_rifle.sg" }
			box icon { string box = "ICON_RIFLE" }
			box brand { string box = "LOGO_QUARVEL" }
			string anim_class = "rifle"
			string fx = "rifle"
			int noise = 5
			string m_type = "assault"
			string type_displayname = "weapon.type.assault"
			string display = "weapon.rifle"
			int magazine = 30
			int ammo_max = 180
			int ammo_pu = 30
			int fire_count = 1
			real fire_rate = 10
			real windup = 0.5
			bool automatic = true
			bool gamepad_windup = true
			real reload_dur = 1.8
			real weight_factor = 0.25
			real dmg_min = 14
			real dmg_crit = 2
			real ui_damage = 14
			real eff_range = 15
			real bullet_spread = 0.4
			real heat_per_shot = 0.05625
			real overheat_duration = 3
			real heat_cooling_duration = 2
			int upgrade_type = 1
			int cost = 2500
		}
		// Flames launched with the shooter's speed; overheats. An empty tank
		// is swapped for a full one.
		game_weapon_def flamethrower
		{
			res mesh { string url = "file:weapon_flamethrower.sg" }
			box icon { string box = "ICON_FLAMETHROWER" }
			box brand { string box = "LOGO_QUARVEL" }
			string anim_class = "heavy"
			string fx = "flamer"
			int noise = 2
			string m_type = "flamethrower"
			string type_displayname = "weapon.type.flamethrower"
			string display = "weapon.flamethrower"
			int magazine = 100
			int ammo_max = 300
			int ammo_pu = 50
			int fire_count = 1
			real fire_rate = 12
			bool automatic = true
			bool show_laser_sight = false
			real reload_dur = 2.5
			real weight_factor = 0.35
			real dmg_min = 6
			real dmg_crit = 1
			real ui_damage = 6
			real eff_range = 5
			real heat_per_shot = 0.04
			real overheat_duration = 3
			real heat_cooling_duration = 4
			int upgrade_type = 2
			int cost = 1500
		}
		// A blade with a short charge.
		game_weapon_def blade
		{
			res mesh { string url = "file:weapon_blade.sg" }
			box icon { string box = "ICON_BLADE" }
			box brand { string box = "LOGO_QUARVEL" }
			string anim_class = "melee"
			string fx = "standard"
			string m_type = "handgun"
			string type_displayname = "weapon.type.melee"
			string display = "weapon.blade"
			int fire_count = 1
			real fire_rate = 2
			real dmg_min = 40
			real ui_damage = 40
			real melee_radius = 1.5
			real melee_charge_vel = 8
			real melee_charge_dur = 0.25
			bool show_laser_sight = false
			bool play_recoil_anim = false
			real heat_per_shot = 0.24
			real overheat_duration = 2
			real heat_cooling_duration = 2.5
			int cost = 900
		}
	}
	// The weapons of non-player characters, named by absolute URL and kept
	// out of every player list and shop. Their damage is authored per
	// hundred: a non-player's hit is multiplied by the floor's damage scale,
	// 100 at difficulty 0. Hundredths a compiled file holds exactly.
	weapon_creature
	{
		// The guard's handgun: the player's pistol at a hundredth.
		game_weapon_def guard_pistol
		{
			res mesh { string url = "file:weapon_pistol.sg" }
			string anim_class = "gun"
			string fx = "standard"
			int noise = 3
			string m_type = "handgun"
			string display = "weapon.pistol"
			int magazine = 12
			int ammo_max = 120
			int fire_count = 1
			real fire_rate = 4
			real reload_dur = 1.2
			real dmg_min = 0.25
			real ui_damage = 0.25
			real dmg_crit = 2
			real eff_range = 12
			real bullet_spread = 0.2
		}
		// The creatures' melee strike: 25 at difficulty 0, within 1.2 of a
		// point just ahead of the creature, which the AI brings within 0.5
		// to 1.5 of its prey.
		game_weapon_def claws
		{
			res mesh { string url = "file:weapon_claws.sg" }
			string anim_class = "melee"
			string fx = "standard"
			int noise = 1
			string m_type = "claws"
			string display = "weapon.claws"
			int fire_count = 1
			real fire_rate = 1.5
			real dmg_min = 0.25
			real ui_damage = 0.25
			real melee_radius = 1.2
			real ai_mindist = 0.5
			real ai_maxdist = 1.5
			bool show_laser_sight = false
			bool play_recoil_anim = false
			bool visible_proj = false
		}
	}
	grenade
	{
		// One in the hand at a time; the blast is the explosion effect.
		game_weapon_def frag
		{
			res mesh { string url = "file:weapon_grenade.sg" }
			box icon { string box = "ICON_GRENADE" }
			string anim_class = "grenade"
			string fx = "standard"
			string m_type = "grenade"
			string type_displayname = "weapon.type.grenade"
			string display = "weapon.frag"
			bool grenade = true
			real dmg_crit = 1
			int magazine = 1
			int ammo_max = 5
			int ammo_pu = 1
			int fire_count = 1
			real fire_rate = 1
			real reload_dur = 0.6
			real eff_range = 10
			bool show_laser_sight = false
			string fx_detonate = "/game.fx.explosion"
		}
	}
	weapon_fx
	{
		// Firearms: a shot, a reload and its end, the muzzle burst and
		// light, sparks or dust where the shot lands, a thin tracer.
		standard
		{
			string fire = "/samples.weapon_fire"
			string reload = "/samples.weapon_reload"
			string reload_end = "/samples.weapon_reload_end"
			string fireloop = "/samples.weapon_fireloop"
			string fireloop_end = "/samples.weapon_fireloop_end"
			string windup_snd = "/samples.weapon_windup"
			real rumble = 0.1
			hit
			{
				string default = "/game.fx.hit.dirt"
				string metal = "/game.fx.hit.metal"
				string stone = "/game.fx.hit.stone"
				string wood = "/game.fx.hit.wood"
				string water = "/game.fx.hit.water"
				string flesh = "/game.fx.hit.flesh"
				string gorran = "/game.fx.hit.gorran"
			}
			muzzle
			{
				string emitter = "/particles.emitters.muzzle_flash"
				real light_radius = 4
				argb light_color = 1, 1, 0.9, 0.6
			}
			projectile
			{
				res mesh { string url = "file:weapon_tracer.sg" }
				real thickness = 0.04
				real stretch = 1.5
				real speed = 40
				real glow = 1
				argb color = 1, 1, 0.9, 0.5
			}
		}
		// The rifle: the standard set with a windup glow.
		rifle
		{
			string fire = "/samples.weapon_fire"
			string reload = "/samples.weapon_reload"
			string reload_end = "/samples.weapon_reload_end"
			string fireloop = "/samples.weapon_fireloop"
			string fireloop_end = "/samples.weapon_fireloop_end"
			string windup_snd = "/samples.weapon_windup"
			argb windup_col = 1, 0.6, 0.8, 1
			real windup_radius = 4
			real rumble = 0.05
			hit
			{
				string default = "/game.fx.hit.dirt"
				string metal = "/game.fx.hit.metal"
				string stone = "/game.fx.hit.stone"
				string wood = "/game.fx.hit.wood"
				string water = "/game.fx.hit.water"
				string flesh = "/game.fx.hit.flesh"
				string gorran = "/game.fx.hit.gorran"
			}
			muzzle
			{
				string emitter = "/particles.emitters.muzzle_flash"
				real light_radius = 3
			}
			projectile
			{
				res mesh { string url = "file:weapon_tracer.sg" }
				real thickness = 0.03
				real stretch = 2
				real speed = 50
				real glow = 1
			}
		}
		// The flamethrower: a roaring loop, embers, and the vent of an
		// overheated tank.
		flamer
		{
			string fireloop = "/samples.weapon_fireloop"
			string fireloop_end = "/samples.weapon_fireloop_end"
			hit
			{
				string default = "/game.fx.hit.dirt"
			}
			muzzle
			{
				string emitter = "/particles.emitters.fire_embers"
				real light_radius = 5
				argb light_color = 1, 1, 0.5, 0.1
				string overheat_fx = "/game.fx.weapon.overheat"
			}
			projectile
			{
				real thickness = 0.3
				real speed = 8
				real linger = 0.3
				argb color = 1, 1, 0.6, 0.1
				argb color2 = 0.5, 0.8, 0.2, 0
			}
		}
	}
	fx
	{
		weapon
		{
			// Smoke from an overheated weapon, following its muzzle.
			overheat
			{
				gFX instance
				{
					string emit = "/particles.emitters.smoke_plume"
				}
			}
		}
	}
}
