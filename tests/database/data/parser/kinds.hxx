// Kinds for main.hxx: a template, and a registered kind with an array.
template weapon_def = "WPDF"
{
	int damage = 1
	real rate = 1.0
	string label = "none"
}

list_node holder
set holder.list = 5
set holder.list += 7
set holder.list += 9
set holder.list -= 5
