// Conditions and else chains: a failing if, a holding else-if and a passed
// else; an empty default condition; an if that holds without children; an
// if that fails as the last child of its block.
flowrun
{
	string script = "main"
	int steps = 1
	string commands = "say"
}
mission
{
	main
	{
		f_if equal
		{
			string a = "1"
			string op = "="
			string b = "2"
			f_cmd wrong
			{
				string cmd = "say if_ran"
			}
		}
		f_else_if always
		{
			string op = "!"
			f_cmd right
			{
				string cmd = "say else_if_ran"
			}
		}
		f_else passed
		{
			f_cmd wrong
			{
				string cmd = "say else_ran"
			}
		}
		f_if empty
		{
			f_cmd wrong
			{
				string cmd = "say empty_held"
			}
		}
		f_else after_empty
		{
			f_cmd right
			{
				string cmd = "say empty_failed"
			}
		}
		f_if bare
		{
			string op = "!"
		}
		f_else after_bare
		{
			f_cmd wrong
			{
				string cmd = "say bare_else"
			}
		}
		f_if outer
		{
			string op = "!<"
			string a = "3"
			string b = "3"
			f_cmd inside
			{
				string cmd = "say inside"
			}
			f_if inner
			{
				string op = "<>"
				string a = "4"
				string b = "4"
			}
		}
		f_else after_outer
		{
			f_cmd wrong
			{
				string cmd = "say outer_else"
			}
		}
		f_cmd end
		{
			string cmd = "say end"
		}
	}
}
