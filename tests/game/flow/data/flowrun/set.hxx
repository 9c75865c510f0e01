// Arithmetic in 32 bits: wrapping sums and products, division and
// remainder toward zero, by 0 and by -1, bit operations, operators of no
// meaning and a counter counted down.
flowrun
{
	string script = "main"
	int steps = 1
}
// The order matters where one instruction reads what another stored. Literals have no sign, so -7
// is made as 0 - 7 in my_x before quotient and remainder use it: -7 / 2 gives -3 and -7 % 2 gives
// -1. For the same reason -1 is written as 4294967295. An f_set without op adds, so sum is 12 and
// wrap goes from 2147483647 to -2147483648. "lowest" divides -2147483648 by -1, whose true result
// does not fit in 32 bits. 12 and 10 give 8, 14 and 6 for and, or, xor. my_n starts unset, reads
// as 0 and becomes -1.
mission
{
	main
	{
		f_set sum
		{
			string a = "my_sum"
			string b = "7"
			string c = "5"
		}
		f_set difference
		{
			string a = "my_difference"
			string b = "7"
			string op = "-"
			string c = "5"
		}
		f_set product
		{
			string a = "my_product"
			string b = "7"
			string op = "*"
			string c = "5"
		}
		f_set minus_seven
		{
			string a = "my_x"
			string b = "0"
			string op = "-"
			string c = "7"
		}
		f_set quotient
		{
			string a = "my_quotient"
			string b = "my_x"
			string op = "/"
			string c = "2"
		}
		f_set remainder
		{
			string a = "my_remainder"
			string b = "my_x"
			string op = "%"
			string c = "2"
		}
		f_set by_zero
		{
			string a = "my_by_zero"
			string b = "7"
			string op = "/"
			string c = "0"
		}
		f_set rest_zero
		{
			string a = "my_rest_zero"
			string b = "7"
			string op = "%"
			string c = "0"
		}
		f_set rest_minus_one
		{
			string a = "my_rest_minus_one"
			string b = "7"
			string op = "%"
			string c = "4294967295"
		}
		f_set lowest
		{
			string a = "my_lowest"
			string b = "2147483648"
			string op = "/"
			string c = "4294967295"
		}
		f_set wrap
		{
			string a = "my_wrap"
			string b = "2147483647"
			string c = "1"
		}
		f_set and
		{
			string a = "my_and"
			string b = "12"
			string op = "&"
			string c = "10"
		}
		f_set or
		{
			string a = "my_or"
			string b = "12"
			string op = "|"
			string c = "10"
		}
		f_set xor
		{
			string a = "my_xor"
			string b = "12"
			string op = "^"
			string c = "10"
		}
		f_set unknown
		{
			string a = "my_unknown"
			string b = "7"
			string op = "?"
			string c = "5"
		}
		f_set first_only
		{
			string a = "my_first_only"
			string b = "7"
			string op = "*="
			string c = "5"
		}
		f_set count_down
		{
			string a = "my_n"
			string b = "my_n"
			string op = "-"
			string c = "1"
		}
	}
}
