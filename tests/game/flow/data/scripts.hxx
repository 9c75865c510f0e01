// The runner's scripts, made of the flow tests' fixture kinds (see
// FlowFixtures.h). Each t_note and t_wait notes its name when it starts.
// "mission" is a root with an "OnStart" script, "scripts" one without.
mission
{
	OnStart
	{
		t_note started { }
		t_wait pause { }
		t_note resumed { }
	}
	guard
	{
		t_wait watch { }
	}
}
scripts
{
	empty
	{
	}
	quick
	{
		t_note q1 { }
		t_set mark
		{
			string n = "my_quick"
			string v = "1"
		}
		t_note q2 { }
	}
	starter
	{
		t_note s1 { }
		t_run go
		{
			string script = "quick"
		}
		t_wait s2 { }
	}
	once_script
	{
		bool once = true
		t_wait w { }
	}
	exclusive_script
	{
		t_wait w { }
	}
	shared
	{
		bool exclusive = false
		t_wait first { }
		t_wait second { }
	}
	plain
	{
		f_instr skipped
		{
			t_note never { }
		}
		group
		{
			t_note never2 { }
		}
		t_note end { }
	}
	failed_if
	{
		t_if check
		{
			string c = "0"
			t_note then_ran { }
		}
		t_else otherwise
		{
			t_note else_ran { }
		}
		t_note end { }
	}
	chain
	{
		t_if a
		{
			string c = "0"
			t_note a_ran { }
		}
		t_elif b
		{
			string c = "my_b"
			t_note b_ran { }
		}
		t_else c
		{
			t_note c_ran { }
		}
		t_note end { }
	}
	after_block
	{
		t_if a
		{
			string c = "1"
			t_note a_ran { }
		}
		t_else b
		{
			t_note b_ran { }
		}
		t_elif c
		{
			string c = "0"
			t_note c_ran { }
		}
		t_note end { }
	}
	after_plain
	{
		t_note first { }
		t_else b
		{
			t_note b_ran { }
		}
		t_else c
		{
			t_note c_ran { }
		}
		t_note end { }
	}
	empty_if
	{
		t_if a
		{
			string c = "1"
		}
		t_else b
		{
			t_note b_ran { }
		}
		t_note end { }
	}
	nested_fail
	{
		t_if outer
		{
			string c = "1"
			t_note inside { }
			t_if inner
			{
				string c = "0"
				t_note never { }
			}
		}
		t_else outer_else
		{
			t_note wrong { }
		}
		t_note end { }
	}
	world_values
	{
		t_set n
		{
			string n = "all_n"
			string v = "4"
		}
	}
	my_s
	{
		bool once = true
	}
}
