// Objectives: acquired, completed, failed and removed by name (any case);
// a name no objective carries changes only the placeholder.
flowrun
{
	string script = "main"
	int steps = 3
}
mission
{
	main
	{
		f_obj_new acquire_gate
		{
			string obj = "GATE"
		}
		f_obj_new acquire_generator
		{
			string obj = "generator"
		}
		f_obj_fail fail_lost
		{
			string obj = "lost"
		}
		f_obj_new acquire_nobody
		{
			string obj = "nobody"
		}
		f_wait step
		{
			real dur = 0.15
		}
		f_obj_complete complete_gate
		{
			string obj = "gate"
		}
		f_wait step2
		{
			real dur = 0.15
		}
		f_obj_remove remove_gate
		{
			string obj = "gate"
		}
		f_obj_remove remove_lost
		{
			string obj = "lost"
		}
	}
}
objectives
{
	gate
	{
		string display = "objv_exit"
	}
	generator
	{
		string display = "objv_generator"
	}
	lost
	{
		string display = "objv_core"
		bool hidden = false
	}
}
