// The effects that play as a run of key frames, and the steady ones whose
// parts a key frame names. "/game.fx.hit.<surface>" is what a hit leaves on
// each kind of surface; "/game.fx.explosion" a blast that hurts, shakes the
// camera and is heard; "/game.fx.fire" a fire placed in a level, burning
// what stands in it; "/game.fx.ambient.flicker" a glow that a level switches
// with channel 3. A sequence plays its "gFX_key" children in order and ends
// after the last unless its node sets "loop"; the "instance" child comes
// last, so that it is never taken for a step. The emitters are those of
// data/db/particles.hxx, the sounds those of data/db/samples.hxx.
game
{
	fx
	{
		hit
		{
			dirt
			{
				gFX_key puff
				{
					string emit = "/particles.emitters.ground_dust"
					string sound = "/samples.step_dirt"
					vec2 duration = 0.3, 0.4
				}
				gFX_seq instance
				{
				}
			}
			metal
			{
				gFX_key sparks
				{
					string emit = "/particles.emitters.hit_sparks"
					string sound = "/samples.step_metal"
					real emit_Y = 0.1
					vec2 duration = 0.1, 0.15
				}
				gFX_key smoke
				{
					string emit = "/particles.emitters.smoke_plume"
					vec2 duration = 0.3, 0.5
				}
				gFX_seq instance
				{
				}
			}
			stone
			{
				gFX_key chips
				{
					string emit = "/particles.emitters.hit_sparks"
					string emit2 = "/particles.emitters.ground_dust"
					string sound = "/samples.step_stone"
					vec2 duration = 0.2, 0.3
				}
				gFX_seq instance
				{
				}
			}
			wood
			{
				gFX_key splinters
				{
					string emit = "/particles.emitters.ground_dust"
					string sound = "/samples.step_wood"
					vec2 duration = 0.2, 0.3
				}
				gFX_seq instance
				{
				}
			}
			water
			{
				gFX_key splash
				{
					string emit = "/particles.emitters.ground_dust"
					string sound = "/samples.submerge"
					vec2 duration = 0.3, 0.4
				}
				gFX_seq instance
				{
				}
			}
			flesh
			{
				gFX_key blood
				{
					string emit = "/particles.emitters.ground_dust"
					string sound = "/samples.hit"
					real emit_Y = 1
					vec2 duration = 0.2, 0.3
				}
				gFX_seq instance
				{
				}
			}
			gorran
			{
				gFX_key ichor
				{
					string emit = "/particles.emitters.smoke_plume"
					string sound = "/samples.hit"
					real emit_Y = 0.5
					vec2 duration = 0.2, 0.3
				}
				gFX_key settle
				{
					string emit = "/particles.emitters.ground_dust"
					vec2 duration = 0.3, 0.5
				}
				gFX_seq instance
				{
				}
			}
		}
		// The flash and blast, then the smoke drifting off.
		explosion
		{
			gFX_key blast
			{
				string emit = "/particles.emitters.fire_embers"
				string emit2 = "/particles.emitters.smoke_plume"
				string sound = "/samples.death"
				string light = "/game.lights.fx_flash"
				vec2 duration = 0.2, 0.3
				real radius = 3
				real damage = 50
				uint damage_context = 1
				real rumble = 0.8
				real noise_r = 10
			}
			gFX_key smoke
			{
				string emit2 = "/particles.emitters.smoke_plume"
				vec2 duration = 1, 1.5
			}
			gFX_seq instance
			{
			}
		}
		// A fire placed in a level: its key frame names the parts and burns
		// what stands within a unit of it, 5 a second.
		gFX_key fire
		{
			string emit = "/particles.emitters.fire_embers"
			string emit2 = "/particles.emitters.smoke_plume"
			real emit2_Y = 0.5
			string light = "/game.lights.fx_flash"
			real radius = 1
			real damage = 5
			gFX instance
			{
				bool predef = true
			}
		}
		ambient
		{
			// A glow that comes and goes while channel 3 is on.
			flicker
			{
				bool loop = true
				bool ending_light = true
				gFX_key glow
				{
					string emit = "/particles.emitters.pickup_glow"
					string light = "/game.lights.fx_flash"
					vec2 duration = 0.5, 1.5
				}
				gFX_key dark
				{
					string emit = "/particles.emitters.pickup_glow"
					vec2 duration = 0.2, 0.6
				}
				gFX_seq instance
				{
					int channel = 3
				}
			}
		}
	}
	lights
	{
		// The short warm light of a blast, a fire or a glow.
		node fx_flash
		{
			glight instance
			{
				real radius = 4
				argb color = 1, 1, 0.8, 0.5
			}
		}
	}
}
