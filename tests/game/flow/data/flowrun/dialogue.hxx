// Dialogue: a line shown for 3 s lets the script on; a "f_dia" line of the
// default time waits for the player, who never dismisses it here; a remark
// of the voice speaker is done at once.
flowrun
{
	string script = "main"
	real dt = 0.5
	int steps = 3
	string commands = "say"
}
mission
{
	main
	{
		f_actor guard
		{
			string who = "guard"
			string txt = "name.guard"
		}
		f_comment voice
		{
			string who = "tami"
			string loc = "hello"
		}
		f_dialog timed
		{
			string who = "guard"
			string txt = "line1"
			real t = 3.0
		}
		f_cmd timed_done
		{
			string cmd = "say timed_done"
		}
		f_dia waits
		{
			string cmd = "guard.angry.line2"
		}
		f_cmd never
		{
			string cmd = "say never"
		}
	}
}
