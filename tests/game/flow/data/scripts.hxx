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
// The tests find these scripts by name and compare the notes in order, so renaming or reordering
// instructions changes expected journals. No script here may be called "OnStart", or each Start on
// this root would queue it. The names "deep" and "again" are left free because tests add those
// scripts at run time, and "missing" has to stay unknown. Scripts are exclusive unless they say
// otherwise, as "shared" does. "my_s" has no instructions: it exists for its "once" flag, whose
// name looks like a variable. In "chain" the middle condition reads my_b, which lets a test choose
// the branch.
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
	// The game's flow kinds.
	cmd_me
	{
		f_cmd c
		{
			string cmd = "kill @me@ now"
		}
	}
	sync_none
	{
		f_sync_cmd s
		{
			string cmd = "say hi"
		}
		t_note after { }
	}
	sync_one
	{
		f_sync_cmd s
		{
			string cmd = "result 1"
		}
		t_note after { }
	}
	wait_half
	{
		f_wait w
		{
			real dur = 0.5
		}
		t_note waited { }
	}
	wait_zero
	{
		f_wait w { }
		t_note waited { }
	}
	set_sum
	{
		f_set s
		{
			string a = "my_a"
			string b = "7"
			string c = "5"
		}
		f_set d
		{
			string a = "my_n"
			string b = "my_n"
			string op = "-"
			string c = "1"
		}
	}
	if_chain
	{
		f_if a
		{
			string a = "1"
			string op = "="
			string b = "2"
			t_note if_ran { }
		}
		f_else_if b
		{
			string op = "!"
			t_note elif_ran { }
		}
		f_else c
		{
			t_note else_ran { }
		}
		t_note end { }
	}
	if_default_empty
	{
		f_if a
		{
			t_note if_ran { }
		}
		f_else b
		{
			t_note else_ran { }
		}
	}
	if_holds_bare
	{
		f_if a
		{
			string op = "!"
		}
		f_else b
		{
			t_note else_ran { }
		}
		t_note end { }
	}
	if_fails_last
	{
		f_if outer
		{
			string op = "!"
			t_note inside { }
			f_if inner
			{
				string op = "="
				string a = "1"
			}
		}
		f_else outer_else
		{
			t_note wrong { }
		}
		t_note end { }
	}
	cycle_three
	{
		f_cycle turn
		{
			g0
			{
				t_note c0 { }
			}
			g1
			{
				t_note c1 { }
			}
			g2
			{
				t_note c2 { }
			}
		}
		t_note end { }
	}
	cycle_empty
	{
		f_cycle bare { }
		t_note end { }
	}
	dialog_wait
	{
		f_dialog d
		{
			string who = "guard"
			string txt = "line1"
		}
		t_note after { }
	}
	dialog_timed
	{
		f_dialog d
		{
			string who = "guard"
			string txt = "line1"
			real t = 3.0
		}
		t_note after { }
	}
	dia_line
	{
		f_dia d
		{
			string cmd = "guard.angry.line1"
		}
		t_note after { }
	}
	comment_free
	{
		f_comment c
		{
			string who = "tami"
			string loc = "hello"
		}
		t_note after { }
	}
	comment_sync
	{
		f_comment c
		{
			string who = "tami"
			string loc = "hello"
			bool sync = true
		}
		t_note after { }
	}
	obj_new
	{
		f_obj_new o
		{
			string obj = "TARGET"
		}
	}
	obj_complete
	{
		f_obj_complete o
		{
			string obj = "target"
		}
	}
	obj_fail
	{
		f_obj_fail o
		{
			string obj = "target"
		}
	}
	obj_remove
	{
		f_obj_remove o
		{
			string obj = "target"
		}
	}
}
// The objectives the objective kinds change.
objectives
{
	target
	{
		string display = "objv_test_target"
	}
}
