// The samples node: every character takes its three fixed samples from it
// (the interaction accepted, the interaction declined, and taking cover),
// and a character definition's "hit_sound", "death_sound" and "idle_sound"
// name further children of it. Every sample sets its volume: one that does
// not is silent. The footsteps, the dive, the hit and the death cry are the
// ones data/db/actors.hxx names. The elevator slabs play the two
// "Elevator_" samples as one arrives and as one leaves for the next floor.
samples
{
	sample interact_ok
	{
		string url = "file:sounds/interact_ok.psn"
		real volume = 0.8
	}
	sample interact_fail
	{
		string url = "file:sounds/interact_fail.psn"
		real volume = 0.8
	}
	sample body_cover
	{
		string url = "file:sounds/body_cover.psn"
		real volume = 0.7
	}
	sample step_dirt
	{
		string url = "file:sounds/step_dirt.psn"
		real volume = 0.5
	}
	sample step_wood
	{
		string url = "file:sounds/step_wood.psn"
		real volume = 0.5
	}
	sample step_metal
	{
		string url = "file:sounds/step_metal.psn"
		real volume = 0.5
	}
	sample step_stone
	{
		string url = "file:sounds/step_stone.psn"
		real volume = 0.5
	}
	sample step_water
	{
		string url = "file:sounds/step_water.psn"
		real volume = 0.5
	}
	sample submerge
	{
		string url = "file:sounds/submerge.psn"
		real volume = 0.7
	}
	sample hit
	{
		string url = "file:sounds/impact.psn"
		real volume = 0.8
	}
	sample death
	{
		string url = "file:sounds/death.psn"
		real volume = 0.8
	}
	// The weapons' sounds (data/db/weapons.hxx): a shot, a reload and its
	// end, a sustained fire loop and its tail, the windup hum, and the click
	// of an empty weapon.
	sample weapon_fire
	{
		string url = "file:sounds/weapon_fire.psn"
		real volume = 0.8
	}
	sample weapon_reload
	{
		string url = "file:sounds/weapon_reload.psn"
		real volume = 0.6
	}
	sample weapon_reload_end
	{
		string url = "file:sounds/weapon_reload_end.psn"
		real volume = 0.7
	}
	sample weapon_fireloop
	{
		string url = "file:sounds/fire_loop.psn"
		real volume = 0.6
	}
	sample weapon_fireloop_end
	{
		string url = "file:sounds/weapon_fireloop_end.psn"
		real volume = 0.6
	}
	sample weapon_windup
	{
		string url = "file:sounds/weapon_windup.psn"
		real volume = 0.5
	}
	sample click
	{
		string url = "file:sounds/weapon_click.psn"
		real volume = 0.6
	}
	sample Elevator_incoming
	{
		string url = "file:sounds/elevator_incoming.psn"
		real volume = 0.8
	}
	sample Elevator_nextfloor
	{
		string url = "file:sounds/elevator_nextfloor.psn"
		real volume = 0.8
	}
	// The combo meter's kill-streak fanfares at the fifth, tenth and
	// fifteenth kill of a streak.
	sample KillstreakA
	{
		string url = "file:sounds/killstreak_a.psn"
		real volume = 0.9
	}
	sample KillstreakB
	{
		string url = "file:sounds/killstreak_b.psn"
		real volume = 0.9
	}
	sample KillstreakC
	{
		string url = "file:sounds/killstreak_c.psn"
		real volume = 0.9
	}
}
