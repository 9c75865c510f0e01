// The objects tests' mission: the hooks of the placed objects "crate1" and
// "terminal1". Not exclusive, so that each run shows as one more running
// script until the manager's next update.
mission
{
	OnBreak_crate1
	{
		bool exclusive = false
	}
	OnInteract_terminal1
	{
		bool exclusive = false
	}
}
