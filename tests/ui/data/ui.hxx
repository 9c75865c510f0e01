// UI data of every kind, as the UI library's tests read it.
ui
{
	popups
	{
		// Three buttons, none marked: the first is selected.
		ui_Popup three
		{
			string title = "three_title"
			string message = "three_message"
			node ok
			{
				string caption = "ok"
				string action = "echo ok"
				box icon { string box = "ICON_OK" }
			}
			node later
			{
				string caption = "later"
				string action = "echo later"
				// A tile the plates do not hold.
				box icon { string box = "ICON_MISSING" }
			}
			// Neither caption nor action.
			node bare { }
		}
		// Buttons 1 and 2 marked: the last marked one is selected.
		ui_Popup two_marked
		{
			node first { string caption = "a" }
			node second
			{
				string caption = "b"
				bool default_selection = true
			}
			node third
			{
				string caption = "c"
				bool default_selection = true
			}
		}
		ui_Popup no_buttons
		{
			string message = "alone"
		}
		ui_Popup message_only
		{
			string message = "only_this"
		}
		ui_Popup social
		{
			string message = "ui_not_signed_in"
			bool is_social = true
			string font = "font_40"
			int width = 800
			string style = "Welcome"
		}
	}
	items
	{
		ui_data bare { }
		ui_data filled
		{
			rect pos = 10, 20, 30, 40
			real select_t = 0.5
			bool f_selectable = false
		}
	}
	rects
	{
		ui_rect bare { }
		ui_rect bottomright
		{
			string anchor = "bottomright"
			vec2 size = 100, 50
			vec2 offset = 10, 20
		}
		ui_rect wide
		{
			bool use_screensize_w = true
			vec2 size = 40, 10
		}
		ui_rect bottomleft_tall
		{
			string anchor = "bottomleft"
			bool use_screensize_h = true
			vec2 size = 0, 100
			vec2 offset = 0, 20
		}
		ui_rect centre
		{
			string anchor = "center"
			vec2 size = 100, 50
		}
		ui_rect topleft
		{
			vec2 size = 100, 50
			vec2 offset = 30, 40
		}
		ui_rect fixed_x
		{
			string anchor = "topright"
			vec2 size = 100, 50
			bool t_affect_x = false
		}
		ui_rect unknown_anchor
		{
			string anchor = "upperleft"
			vec2 size = 100, 50
			vec2 offset = 30, 40
		}
		ui_rect topright
		{
			string anchor = "TopRight"
			vec2 size = 100, 50
		}
		ui_rect bottomcenter
		{
			string anchor = "bottomcenter"
			vec2 size = 100, 50
		}
		ui_rect center_x
		{
			string anchor = "center_x"
			vec2 size = 100, 50
		}
		ui_rect center_y
		{
			string anchor = "center_y"
			vec2 size = 100, 50
		}
	}
	layouts
	{
		ui_layout rows
		{
			vec2 size = 200, 300
			vec2 offset = 10, 20
		}
		ui_layout spaced
		{
			vec2 size = 200, 300
			vec2 offset = 10, 20
			vec2 spacing = 5, 10
		}
		ui_layout tight
		{
			vec2 size = 200, 30
			vec2 spacing = 150, 20
		}
		ui_align_ItemH_Split columns
		{
			vec2 size = 300, 40
			vec2 offset = 10, 20
		}
	}
	transitions
	{
		db_transition_base base { }
		trans_PosX pos_x { }
		trans_PosY pos_y { }
		trans_Angle angle { }
		trans_Alpha alpha { }
		NODE_transition node_bare { }
		ITEM_transition item_bare { }
		trans_Alpha alpha_set
		{
			real a = 0.25
			real b = 0.75
			real t1 = 0.125
			real t2 = 0.875
			int interpolation = 2
			bool adjust = true
		}
		NODE_transition node_set
		{
			string node = "main_menu"
		}
		ITEM_transition item_set
		{
			string item = "play"
		}
	}
}
