// The game's own data; its content arrives with the game's kinds.
game
{
	ui
	{
		// The tutorial pages that a profile's first credit pickup and first
		// weapon upgrade open, shown as popups of the current state.
		tutorial_first_credit
		{
		}
		tutorial_first_upgrade
		{
		}
	}
}
