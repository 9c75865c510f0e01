// The samples node: every character takes its three fixed samples from it
// (the interaction accepted, the interaction declined, and taking cover),
// and a character definition's "hit_sound", "death_sound" and "idle_sound"
// name further children of it. Every sample sets its volume: one that does
// not is silent.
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
}
