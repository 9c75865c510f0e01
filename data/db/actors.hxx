// The game's characters ("/game.actor"): the player and every creature or
// faction member a level spawns, all on the "boxman" puppet of puppets.hxx.
// The weapons are named as the weapon lists will hold them; a name that
// finds no weapon gives nothing until those lists are written. The Gorran
// grades are written out (dbtool refuses templates); the floors grade them
// by name; each is worth "combo_value" on the combo meter and "score_value"
// points. "gorran_nest" releases creatures of the first grade once seen.
// "/game.actor_fx" holds the effect nodes that "fx" names: the footsteps of the five surfaces, the motion entries (an entry whose "type"
// is "fx" is an effect, any other a sample of "/samples") and the body's
// sounds and surface. "/game.fx.actor" holds their effects.
game
{
	actor
	{
		node player
		{
			string type = "game_char"
			res scene { string url = "/puppets.boxman_scene" }
			res anim_set { string url = "/puppets.boxman_anims" }
			string blend_tree = "/puppets.boxman"
			real walk_anim_vel = 1.5
			real run_anim_vel = 4
			real crouch_anim_vel = 0.8
			real movement_speed = 1
			int faction = 0
			bool ai = false
			real max_health = 100
			real max_shield = 50
			real shield_regen = 5
			string weapon = "pistol"
			string weapon2 = "rifle"
			string fx = "human"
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
		}
		// A guard of the Bandits: the player's pistol is not his; his own is
		// authored per hundred of the floor's damage scale.
		node guard
		{
			string type = "game_char"
			res scene { string url = "/puppets.boxman_scene" }
			res anim_set { string url = "/puppets.boxman_anims" }
			string blend_tree = "/puppets.boxman"
			real walk_anim_vel = 1.5
			real run_anim_vel = 4
			real crouch_anim_vel = 0.8
			real movement_speed = 0.9
			int faction = 2
			bool ai = true
			real max_health = 1
			real max_shield = 0
			string weapon = "/game.weapon_creature.guard_pistol"
			string fx = "human"
			ai
			{
				combat
				{
					bool b_Take_Cover = true
					bool b_Find_Cover = true
					real f_Range_Min = 4
					real f_Range_Max = 15
				}
				investigate
				{
					real f_FOV = 0.5
					real f_timeout = 10
				}
				guard
				{
					real f_FOV = 0.6
					real f_DOV = 15
				}
				string speech = "/game.speech.guard"
				string snd_CURIOUS = "/game.sounds.ai.snd_CURIOUS"
				string snd_ALERTED = "/game.sounds.ai.snd_ALERTED"
				string snd_FLEEING = "/game.sounds.ai.snd_FLEEING"
			}
			loot
			{
				real PU_CREDITS = 3
				real PU_AMMO = 2
				real KEY_CARD = 0.1
			}
		}
		// The Gorran: burrowing creatures that dive for "submerge_dur"
		// seconds once they have been up "submerge_cd". A1 is the first
		// grade; A2, B and C grow tougher by name. A generated floor picks
		// each kind's creature by its difficulty range: most likely in the
		// middle of "min_difficulty".."max_difficulty", never at the ends.
		// They fight in melee with the claws, closing to the claws' AI
		// distances (weapons.hxx; "f_Range_Min" and "f_Range_Max" move
		// nothing): each swipe comes after an aim of "f_AimTime_Min" to
		// "f_AimTime_Max" seconds and strikes for "f_FireTime_Min" to
		// "f_FireTime_Max" seconds, the higher grades the quicker.
		node gorran_A1
		{
			int min_difficulty = 0
			int max_difficulty = 30
			string type = "game_char"
			real combo_value = 1
			int score_value = 100
			res scene { string url = "/puppets.boxman_scene" }
			res anim_set { string url = "/puppets.boxman_anims" }
			string blend_tree = "/puppets.boxman"
			real walk_anim_vel = 1.5
			real run_anim_vel = 4
			real crouch_anim_vel = 0.8
			real movement_speed = 1.1
			int faction = 5
			bool ai = true
			real max_health = 0.6
			real max_shield = 0
			string weapon = "/game.weapon_creature.claws"
			real submerge_dur = 3
			real submerge_cd = 2
			string material = "gorran"
			string fx = "creature"
			ai
			{
				combat
				{
					bool b_Melee = true
					real f_Range_Min = 0
					real f_Range_Max = 2
					real f_AimTime_Min = 1.2
					real f_AimTime_Max = 2
					real f_FireTime_Min = 0.3
					real f_FireTime_Max = 0.6
				}
			}
		}
		node gorran_A2
		{
			int min_difficulty = 10
			int max_difficulty = 60
			string type = "game_char"
			real combo_value = 1
			int score_value = 150
			res scene { string url = "/puppets.boxman_scene" }
			res anim_set { string url = "/puppets.boxman_anims" }
			string blend_tree = "/puppets.boxman"
			real walk_anim_vel = 1.5
			real run_anim_vel = 4
			real crouch_anim_vel = 0.8
			real movement_speed = 1.2
			int faction = 5
			bool ai = true
			real max_health = 0.8
			real max_shield = 0
			string weapon = "/game.weapon_creature.claws"
			real submerge_dur = 3
			real submerge_cd = 2
			string material = "gorran"
			string fx = "creature"
			ai
			{
				combat
				{
					bool b_Melee = true
					real f_Range_Min = 0
					real f_Range_Max = 2
					real f_AimTime_Min = 1
					real f_AimTime_Max = 1.8
					real f_FireTime_Min = 0.3
					real f_FireTime_Max = 0.6
				}
			}
		}
		node gorran_B
		{
			int min_difficulty = 5
			int max_difficulty = 70
			string type = "game_char"
			real combo_value = 1.5
			int score_value = 250
			res scene { string url = "/puppets.boxman_scene" }
			res anim_set { string url = "/puppets.boxman_anims" }
			string blend_tree = "/puppets.boxman"
			real walk_anim_vel = 1.5
			real run_anim_vel = 4
			real crouch_anim_vel = 0.8
			real movement_speed = 1.2
			int faction = 5
			bool ai = true
			real max_health = 1.2
			real max_shield = 0
			string weapon = "/game.weapon_creature.claws"
			real submerge_dur = 3
			real submerge_cd = 2
			string material = "gorran"
			string fx = "creature"
			ai
			{
				combat
				{
					bool b_Melee = true
					bool b_flank = true
					real f_Range_Min = 0
					real f_Range_Max = 2
					real f_AimTime_Min = 0.8
					real f_AimTime_Max = 1.6
					real f_FireTime_Min = 0.3
					real f_FireTime_Max = 0.9
				}
			}
		}
		node gorran_C
		{
			int min_difficulty = 20
			int max_difficulty = 100
			string type = "game_char"
			real combo_value = 2
			int score_value = 400
			res scene { string url = "/puppets.boxman_scene" }
			res anim_set { string url = "/puppets.boxman_anims" }
			string blend_tree = "/puppets.boxman"
			real walk_anim_vel = 1.5
			real run_anim_vel = 4
			real crouch_anim_vel = 0.8
			real movement_speed = 1.3
			int faction = 5
			bool ai = true
			real max_health = 1.6
			real max_shield = 0
			string weapon = "/game.weapon_creature.claws"
			real submerge_dur = 2.5
			real submerge_cd = 2
			string material = "gorran"
			string fx = "creature"
			ai
			{
				combat
				{
					bool b_Melee = true
					bool b_flank = true
					real f_Range_Min = 0
					real f_Range_Max = 2
					real f_AimTime_Min = 0.6
					real f_AimTime_Max = 1.4
					real f_FireTime_Min = 0.5
					real f_FireTime_Max = 1
				}
			}
		}
		// The brute: big, slow, never dives; it drops loot.
		node gorran_D_brute
		{
			int min_difficulty = 30
			int max_difficulty = 150
			string type = "game_char"
			real combo_value = 3
			int score_value = 800
			res scene { string url = "/puppets.boxman_scene" }
			res anim_set { string url = "/puppets.boxman_anims" }
			string blend_tree = "/puppets.boxman"
			real walk_anim_vel = 1.5
			real run_anim_vel = 4
			real crouch_anim_vel = 0.8
			real movement_speed = 0.7
			int faction = 5
			bool ai = true
			bool big_dude = true
			real max_health = 4
			real max_shield = 0
			real hit_radius = 0.9
			real hit_height = 2.4
			real col_radius = 0.5
			string weapon = "/game.weapon_creature.claws"
			string material = "gorran"
			string fx = "creature"
			ai
			{
				combat
				{
					bool b_Melee = true
					real f_Range_Min = 0
					real f_Range_Max = 2.5
					real f_AimTime_Min = 1.4
					real f_AimTime_Max = 2.4
					real f_FireTime_Min = 0.3
					real f_FireTime_Max = 0.6
				}
			}
			loot
			{
				real PU_CREDITS = 5
				real PU_WEAPON_UPGRADE = 1
			}
		}
		// A Gorran nest: once the player has seen it, it releases creatures
		// of the floor's first grade next to its opening, more and faster
		// on harder floors. Placed by the generator like the creatures.
		gorran_nest_def gorran_nest
		{
			int min_difficulty = 5
			int max_difficulty = 100
			res mesh { string url = "file:gorran_nest.sg" }
			vec3 ext = 1, 1, 1
			real health = 300
			int score_value = 500
		}
	}
	actor_fx
	{
		node human
		{
			step
			{
				string dirt = "/samples.step_dirt"
				string wood = "/samples.step_wood"
				string metal = "/samples.step_metal"
				string stone = "/samples.step_stone"
				string water = "/samples.step_water"
			}
			string hit_sound = "hit"
			string death_sound = "death"
			string material = "flesh"
		}
		node creature
		{
			step
			{
				string dirt = "/samples.step_dirt"
				string wood = "/samples.step_wood"
				string metal = "/samples.step_metal"
				string stone = "/samples.step_stone"
				string water = "/samples.step_water"
			}
			string idle = "/game.fx.actor.creature_idle"
			string submerge = "/samples.submerge"
			string emerge = "/game.fx.actor.creature_emerge"
			string hit_sound = "hit"
			string death_sound = "death"
			string material = "gorran"
		}
	}
	fx
	{
		actor
		{
			// The shielded player's shell struck and broken.
			shield_hit
			{
				CDBGameFX instance
				{
				}
			}
			shield_gone
			{
				CDBGameFX instance
				{
				}
			}
			// A creature's ground stirring while it is up, and breaking as
			// it comes up.
			creature_idle
			{
				string type = "fx"
				CDBGameFX instance
				{
				}
			}
			creature_emerge
			{
				string type = "fx"
				CDBGameFX instance
				{
				}
			}
		}
	}
}
