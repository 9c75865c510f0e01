// The characters' puppets: the scenes and clip sets that tools/sgbuild
// writes into the game's data (and the shielded characters' shell), and the
// blend-tree input nodes that character definitions name as their
// "blend_tree".
puppets
{
	res boxman_scene { string url = "file:boxman.sg" }
	res boxman_anims { string url = "file:boxman_anims.sg" }
	// The player's figure in each outfit (player.hxx): boxman's objects and
	// clips in fatigues and armour.
	res player_scene { string url = "file:player.sg" }
	res player_light_armor_scene { string url = "file:player_light_armor.sg" }
	res player_heavy_armor_scene { string url = "file:player_heavy_armor.sg" }
	// The energy shell of shielded characters.
	res shield_sphere { string url = "file:shield_sphere.sg" }

	// "boxman": the angles in degrees, the yaws wrapping round.
	puppet_input boxman
	{
		real aim_yaw_min = -180
		real aim_yaw_max = 180
		bool aim_yaw_wrap = true
		real move_yaw_min = -180
		real move_yaw_max = 180
		bool move_yaw_wrap = true
		real death_yaw_min = -180
		real death_yaw_max = 180
		bool death_yaw_wrap = true
		real kill_yaw_min = -180
		real kill_yaw_max = 180
		bool kill_yaw_wrap = true
		real aim_pitch_min = -60
		real aim_pitch_max = 60

		// The actions take the weight their inputs ask for; the body takes
		// what they leave.
		bt_blend ROOT
		{
			// The body falls the way the death sends it ("death_yaw": from
			// its back at -180 round by its left, front and right, a
			// sixteenth of a turn a fall) and lies there.
			bt_impulse die
			{
				bool sticky = true
				bt_blend falls
				{
					string param = "death_yaw"
					bt_play fall_00
					{
						string anim = "die_00"
						string animloop = "pause"
					}
					bt_play fall_01
					{
						string anim = "die_01"
						string animloop = "pause"
					}
					bt_play fall_02
					{
						string anim = "die_02"
						string animloop = "pause"
					}
					bt_play fall_03
					{
						string anim = "die_03"
						string animloop = "pause"
					}
					bt_play fall_04
					{
						string anim = "die_04"
						string animloop = "pause"
					}
					bt_play fall_05
					{
						string anim = "die_05"
						string animloop = "pause"
					}
					bt_play fall_06
					{
						string anim = "die_06"
						string animloop = "pause"
					}
					bt_play fall_07
					{
						string anim = "die_07"
						string animloop = "pause"
					}
					bt_play fall_08
					{
						string anim = "die_08"
						string animloop = "pause"
					}
					bt_play fall_09
					{
						string anim = "die_09"
						string animloop = "pause"
					}
					bt_play fall_10
					{
						string anim = "die_10"
						string animloop = "pause"
					}
					bt_play fall_11
					{
						string anim = "die_11"
						string animloop = "pause"
					}
					bt_play fall_12
					{
						string anim = "die_12"
						string animloop = "pause"
					}
					bt_play fall_13
					{
						string anim = "die_13"
						string animloop = "pause"
					}
					bt_play fall_14
					{
						string anim = "die_14"
						string animloop = "pause"
					}
					bt_play fall_15
					{
						string anim = "die_15"
						string animloop = "pause"
					}
				}
			}
			bt_impulse interact
			{
				string anim = "interact"
				string animloop = "stop"
				string signal = "sig_hideweapon"
			}
			bt_impulse fire
			{
				string anim = "fire"
				string animloop = "stop"
			}
			bt_impulse DAMAGE_LEFT
			{
				string anim = "hit_left"
				string animloop = "stop"
			}
			bt_impulse DAMAGE_RIGHT
			{
				string anim = "hit_right"
				string animloop = "stop"
			}
			bt_impulse DAMAGE_BACK
			{
				string anim = "hit_back"
				string animloop = "stop"
			}
			bt_impulse DAMAGE_FORWARD
			{
				string anim = "hit_front"
				string animloop = "stop"
			}
			bt_impulse IDLE_A
			{
				string anim = "idle_a"
				string animloop = "stop"
			}
			bt_impulse IDLE_B
			{
				string anim = "idle_b"
				string animloop = "stop"
			}
			bt_impulse IDLE_C
			{
				string anim = "idle_c"
				string animloop = "stop"
			}
			bt_impulse SPAWNED_FROM_NEST
			{
				string anim = "spawn_nest"
				string animloop = "stop"
			}
			bt_impulse SPAWNED_SOMETHING
			{
				string anim = "spawn_other"
				string animloop = "stop"
			}
			// Above ground or submerged.
			bt_blend body
			{
				string param = "submerged"
				// Low behind cover, or free.
				bt_blend surface
				{
					string param = "cover"
					bt_play cover_pose { string anim = "crouch" }
					// Reloading hides the weapon.
					bt_blend armed
					{
						string param = "reload"
						// Moving, or holding the aim.
						bt_blend aimed
						{
							string param = "aiming"
							bt_blend locomotion
							{
								string param = "stance"
								bt_blend crouching
								{
									string param = "move"
									bt_play crouch { string anim = "crouch" }
									bt_play crouch_walk
									{
										string anim = "crouch_walk"
										string time_scale = "move_speed"
									}
								}
								bt_blend upright
								{
									string param = "move"
									bt_play idle { string anim = "idle" }
									bt_play walk
									{
										string anim = "walk"
										string time_scale = "move_speed"
									}
									bt_play run
									{
										string anim = "run"
										string time_scale = "move_speed"
									}
								}
							}
							bt_play aim { string anim = "aim" }
						}
						bt_play reloading
						{
							string anim = "reload"
							string signal = "sig_hideweapon"
						}
					}
				}
				bt_play submerged_pose { string anim = "crouch" }
			}
		}
	}
}
