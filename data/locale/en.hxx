// The English texts ("/platform.language.en"): one child of "strings" per
// text, its "id" the key the game asks for and its "data" the text. The data
// build compiles this file into "locale/en.qvc" of data.bar.
strings
{
	// Dialogue lines and remarks.
	line1
	{
		string id = "line1"
		string data = "Who goes there?"
	}
	line2
	{
		string id = "line2"
		string data = "Halt!"
	}
	line3
	{
		string id = "line3"
		string data = "Stay where you are."
	}
	hello
	{
		string id = "hello"
		string data = "Hello."
	}
	// Speakers' names.
	name_guard
	{
		string id = "name.guard"
		string data = "Guard"
	}
	// Outfits.
	outfit_no_armor
	{
		string id = "outfit.no_armor"
		string data = "No armour"
	}
	outfit_no_armor_desc
	{
		string id = "outfit.no_armor.desc"
		string data = "Nothing between you and the bullets."
	}
	outfit_light_armor
	{
		string id = "outfit.light_armor"
		string data = "Light armour"
	}
	outfit_light_armor_desc
	{
		string id = "outfit.light_armor.desc"
		string data = "A chest plate and a shield, and still quick on your feet."
	}
	outfit_heavy_armor
	{
		string id = "outfit.heavy_armor"
		string data = "Heavy armour"
	}
	outfit_heavy_armor_desc
	{
		string id = "outfit.heavy_armor.desc"
		string data = "Plates from head to shin and a strong shield, at a walk."
	}
	// Combo specials: their names (the specials' "name", which also says
	// what firing one does) and descriptions.
	combo_full_heal
	{
		string id = "full_heal"
		string data = "Full heal"
	}
	combo_speed_boost
	{
		string id = "speed_boost"
		string data = "Speed boost"
	}
	combo_damage_boost
	{
		string id = "damage_boost"
		string data = "Damage boost"
	}
	combo_heat_nullifier
	{
		string id = "heat_nullifier"
		string data = "Cool barrels"
	}
	combo_ring_of_frost
	{
		string id = "ring_of_frost"
		string data = "Frost ring"
	}
	combo_bullet_time
	{
		string id = "bullet_time"
		string data = "Bullet time"
	}
	combo_life_steal
	{
		string id = "life_steal"
		string data = "Life steal"
	}
	combo_full_heal_desc
	{
		string id = "combo.full_heal.desc"
		string data = "Restores all your health."
	}
	combo_speed_boost_desc
	{
		string id = "combo.speed_boost.desc"
		string data = "Run faster until you are hit."
	}
	combo_damage_boost_desc
	{
		string id = "combo.damage_boost.desc"
		string data = "Your hits do double damage."
	}
	combo_heat_nullifier_desc
	{
		string id = "combo.heat_nullifier.desc"
		string data = "Your weapons do not heat up."
	}
	combo_ring_of_frost_desc
	{
		string id = "combo.ring_of_frost.desc"
		string data = "A ring of frost chills everything around you."
	}
	combo_bullet_time_desc
	{
		string id = "combo.bullet_time.desc"
		string data = "The world slows around you."
	}
	combo_life_steal_desc
	{
		string id = "combo.life_steal.desc"
		string data = "Your hits heal you."
	}
	// Chapters.
	chapter_1
	{
		string id = "chapter.chapter_1"
		string data = "Shaft 1"
	}
	chapter_2
	{
		string id = "chapter.chapter_2"
		string data = "Shaft 2"
	}
	// Weapons and their classes.
	weapon_pistol
	{
		string id = "weapon.pistol"
		string data = "Pistol"
	}
	weapon_shotgun
	{
		string id = "weapon.shotgun"
		string data = "Shotgun"
	}
	weapon_rifle
	{
		string id = "weapon.rifle"
		string data = "Assault rifle"
	}
	weapon_flamethrower
	{
		string id = "weapon.flamethrower"
		string data = "Flamethrower"
	}
	weapon_blade
	{
		string id = "weapon.blade"
		string data = "Blade"
	}
	weapon_claws
	{
		string id = "weapon.claws"
		string data = "Claws"
	}
	weapon_frag
	{
		string id = "weapon.frag"
		string data = "Frag grenade"
	}
	weapon_type_handgun
	{
		string id = "weapon.type.handgun"
		string data = "Handgun"
	}
	weapon_type_shotgun
	{
		string id = "weapon.type.shotgun"
		string data = "Shotgun"
	}
	weapon_type_assault
	{
		string id = "weapon.type.assault"
		string data = "Assault"
	}
	weapon_type_flamethrower
	{
		string id = "weapon.type.flamethrower"
		string data = "Flamethrower"
	}
	weapon_type_melee
	{
		string id = "weapon.type.melee"
		string data = "Melee"
	}
	weapon_type_grenade
	{
		string id = "weapon.type.grenade"
		string data = "Grenade"
	}
	// Items.
	item_heal
	{
		string id = "item.heal"
		string data = "Health pack"
	}
	item_credits
	{
		string id = "item.credits"
		string data = "Credits"
	}
	item_ammo
	{
		string id = "item.ammo"
		string data = "Ammunition"
	}
	item_weapon_upgrade
	{
		string id = "item.weapon_upgrade"
		string data = "Weapon upgrade"
	}
	item_key_card
	{
		string id = "item.key_card"
		string data = "Key card"
	}
	item_trap
	{
		string id = "item.trap"
		string data = "Mine"
	}
	// Shown over an object that takes an item, before the item's name.
	ui_item_required
	{
		string id = "ui_item_required"
		string data = "Requires: "
	}
	ui_item_used
	{
		string id = "ui_item_used"
		string data = "Used: "
	}
	// Shown over the player at a locked door that needs a key, before the
	// key's name.
	ui_door_required
	{
		string id = "ui_door_required"
		string data = "Requires: "
	}
	// A locked door or bridge without a key: something else opens it.
	ui_door_remote_access
	{
		string id = "ui_door_remote_access"
		string data = "Opened from elsewhere"
	}
	ui_bridge_remote_access
	{
		string id = "ui_bridge_remote_access"
		string data = "Moved from elsewhere"
	}
	// A door that takes an item the player no longer carries, before the
	// item's name.
	ui_door_lost
	{
		string id = "ui_door_lost"
		string data = "No longer carried: "
	}
	// Hats, gadgets and perks.
	hat_cap
	{
		string id = "hat.cap"
		string data = "Cap"
	}
	hat_cap_desc
	{
		string id = "hat.cap.desc"
		string data = "Keeps the sun out of your eyes."
	}
	gadget_motion_tracker
	{
		string id = "gadget.motion_tracker"
		string data = "Motion tracker"
	}
	gadget_motion_tracker_desc
	{
		string id = "gadget.motion_tracker.desc"
		string data = "Shows what moves nearby."
	}
	perk_thick_skin
	{
		string id = "perk.thick_skin"
		string data = "Thick skin"
	}
	perk_thick_skin_desc
	{
		string id = "perk.thick_skin.desc"
		string data = "Shrugs off a little of every hit."
	}
	// Objective verbs, by what the target is.
	ui_objv_destroy
	{
		string id = "ui_objv_destroy"
		string data = "Destroy"
	}
	ui_objv_interact
	{
		string id = "ui_objv_interact"
		string data = "Interact"
	}
	ui_objv_enter
	{
		string id = "ui_objv_enter"
		string data = "Enter"
	}
	ui_objv_eliminate
	{
		string id = "ui_objv_eliminate"
		string data = "Eliminate"
	}
	// The test objectives' lines.
	objv_generator
	{
		string id = "objv_generator"
		string data = "Destroy the generators"
	}
	objv_exit
	{
		string id = "objv_exit"
		string data = "Reach the elevator"
	}
	objv_core
	{
		string id = "objv_core"
		string data = "Shut down the core"
	}
	objv_core_final
	{
		string id = "objv_core_final"
		string data = "Shut down the last core"
	}
	objv_vip
	{
		string id = "objv_vip"
		string data = "Eliminate the officers"
	}
	objv_test_target
	{
		string id = "objv_test_target"
		string data = "Find the target"
	}
	// The task line of a generated floor's objective slabs: their creature,
	// crate, terminal and floor marking, each under its marker.
	objv_slab
	{
		string id = "objv_slab"
		string data = "Secure the marked objectives"
	}
	objv_slab_final
	{
		string id = "objv_slab_final"
		string data = "Secure the last floor's objectives"
	}
	// The loading screen: its caption, the tap prompt, the floor label and
	// the hints.
	ui_loading
	{
		string id = "ui_loading"
		string data = "Loading"
	}
	ui_tap_to_start
	{
		string id = "ui_tap_to_start"
		string data = "Tap to start"
	}
	ui_tap_to_start_GAMEPAD
	{
		string id = "ui_tap_to_start_GAMEPAD"
		string data = "Press A to start"
	}
	ui_tap_to_continue
	{
		string id = "ui_tap_to_continue"
		string data = "Tap to continue"
	}
	ui_tap_to_continue_GAMEPAD
	{
		string id = "ui_tap_to_continue_GAMEPAD"
		string data = "Press A to continue"
	}
	ui_lb_floor
	{
		string id = "ui_lb_floor"
		string data = "Floor {floor}"
	}
	hint_cover_title
	{
		string id = "hint_cover_title"
		string data = "Keep your head down"
	}
	hint_cover_body
	{
		string id = "hint_cover_body"
		string data = "Walls and crates stop bullets. Move from cover to cover and let the enemy come to you."
	}
	hint_nests_title
	{
		string id = "hint_nests_title"
		string data = "Nests"
	}
	hint_nests_body
	{
		string id = "hint_nests_body"
		string data = "A nest keeps sending creatures until it is destroyed. Find it first."
	}
	hint_ammo_title
	{
		string id = "hint_ammo_title"
		string data = "Count your shots"
	}
	hint_ammo_body
	{
		string id = "hint_ammo_body"
		string data = "Ammunition caches refill your weapons. Note where they are before a fight."
	}
	// The front end's popups.
	popup_intro_shaft1_title
	{
		string id = "popup_intro_shaft1_title"
		string data = "Shaft One"
	}
	popup_intro_shaft1_message
	{
		string id = "popup_intro_shaft1_message"
		string data = "The elevator takes you down one floor at a time. Clear each floor, then find the way to the next."
	}
	popup_loadout_title
	{
		string id = "popup_loadout_title"
		string data = "Loadout"
	}
	popup_must_equip_weapon_message
	{
		string id = "popup_must_equip_weapon_message"
		string data = "Equip a weapon in both slots before you go down."
	}
	popup_must_equip_armor_message
	{
		string id = "popup_must_equip_armor_message"
		string data = "Put on an outfit before you go down."
	}
	popup_same_weapon_message
	{
		string id = "popup_same_weapon_message"
		string data = "Choose two different weapons."
	}
	// Popup buttons.
	popup_button_ok
	{
		string id = "popup_button_ok"
		string data = "OK"
	}
	popup_button_close
	{
		string id = "popup_button_close"
		string data = "Close"
	}
	popup_button_equip
	{
		string id = "popup_button_equip"
		string data = "Equip"
	}
	popup_button_change_weapon
	{
		string id = "popup_button_change_weapon"
		string data = "Change weapon"
	}
	popup_button_buy
	{
		string id = "popup_button_buy"
		string data = "Buy"
	}
	popup_button_cancel
	{
		string id = "popup_button_cancel"
		string data = "Cancel"
	}
	popup_button_rate
	{
		string id = "popup_button_rate"
		string data = "Rate it"
	}
	popup_button_later
	{
		string id = "popup_button_later"
		string data = "Not now"
	}
	popup_button_never
	{
		string id = "popup_button_never"
		string data = "Never"
	}
	// The rate-the-game prompt.
	popup_rate_game_title
	{
		string id = "popup_rate_game_title"
		string data = "Enjoying the descent?"
	}
	popup_rate_game_message
	{
		string id = "popup_rate_game_message"
		string data = "If you like the game, take a moment to rate it. It helps a lot."
	}
	// The purchases of items and credits.
	popup_cant_afford_title
	{
		string id = "popup_cant_afford_title"
		string data = "Not enough credits"
	}
	popup_cant_afford_message
	{
		string id = "popup_cant_afford_message"
		string data = "{item_name} costs {cost} credits. Clear more floors to earn them."
	}
	popup_confirm_purchase_title
	{
		string id = "popup_confirm_purchase_title"
		string data = "Buy {item_name}?"
	}
	popup_confirm_purchase_message
	{
		string id = "popup_confirm_purchase_message"
		string data = "{item_name} costs {cost} credits."
	}
	popup_purchase_complete_title
	{
		string id = "popup_purchase_complete_title"
		string data = "Thank you"
	}
	popup_purchase_complete_message
	{
		string id = "popup_purchase_complete_message"
		string data = "{credits_iap} credits have been added to your account."
	}
	popup_purchase_error_title
	{
		string id = "popup_purchase_error_title"
		string data = "Store"
	}
	popup_purchase_not_allowed_message
	{
		string id = "popup_purchase_not_allowed_message"
		string data = "Purchases are turned off on this device."
	}
	popup_purchase_cancelled_message
	{
		string id = "popup_purchase_cancelled_message"
		string data = "The purchase was cancelled. Nothing was charged."
	}
	popup_purchase_failed_message
	{
		string id = "popup_purchase_failed_message"
		string data = "The purchase could not be completed. Try again later."
	}
	// The shafts opened, completed and mastered.
	popup_intro_shaft2_title
	{
		string id = "popup_intro_shaft2_title"
		string data = "Shaft Two"
	}
	popup_intro_shaft2_message
	{
		string id = "popup_intro_shaft2_message"
		string data = "The second shaft is open. Its floors are harder, and they pay better."
	}
	popup_intro_shaft3_title
	{
		string id = "popup_intro_shaft3_title"
		string data = "Shaft Three"
	}
	popup_intro_shaft3_message
	{
		string id = "popup_intro_shaft3_message"
		string data = "The third shaft is open. Nothing down there has seen daylight."
	}
	popup_complete_shaft1_title
	{
		string id = "popup_complete_shaft1_title"
		string data = "Shaft One cleared"
	}
	popup_complete_shaft1_message
	{
		string id = "popup_complete_shaft1_message"
		string data = "You reached the bottom of the first shaft."
	}
	popup_complete_shaft2_title
	{
		string id = "popup_complete_shaft2_title"
		string data = "Shaft Two cleared"
	}
	popup_complete_shaft2_message
	{
		string id = "popup_complete_shaft2_message"
		string data = "You reached the bottom of the second shaft."
	}
	popup_complete_shaft3_title
	{
		string id = "popup_complete_shaft3_title"
		string data = "Shaft Three cleared"
	}
	popup_complete_shaft3_message
	{
		string id = "popup_complete_shaft3_message"
		string data = "You reached the bottom of the third shaft. The facility is yours."
	}
	popup_max_rating_shaft_title
	{
		string id = "popup_max_rating_shaft_title"
		string data = "A perfect shaft"
	}
	popup_max_rating_shaft_message
	{
		string id = "popup_max_rating_shaft_message"
		string data = "Every floor of this shaft has all three stars."
	}
	// The tutorial pages of the first pickups.
	popup_tutorial_credit_title
	{
		string id = "popup_tutorial_credit_title"
		string data = "Credits"
	}
	popup_tutorial_credit_message
	{
		string id = "popup_tutorial_credit_message"
		string data = "Credits buy weapons and outfits between floors. Pick up every one you find."
	}
	popup_tutorial_upgrade_title
	{
		string id = "popup_tutorial_upgrade_title"
		string data = "Weapon upgrade"
	}
	popup_tutorial_upgrade_message
	{
		string id = "popup_tutorial_upgrade_message"
		string data = "An upgrade makes the weapon in your hands stronger. Collect more to raise it further."
	}
	// The notification banners.
	ui_notif_highscore
	{
		string id = "ui_notif_highscore"
		string data = "New high score!"
	}
	ui_notif_weapon_levelup
	{
		string id = "ui_notif_weapon_levelup"
		string data = "Weapon level up"
	}
	ui_notif_weapon_levelmax
	{
		string id = "ui_notif_weapon_levelmax"
		string data = "Weapon fully upgraded"
	}
	ui_notif_power_unlocked
	{
		string id = "ui_notif_power_unlocked"
		string data = "Power unlocked"
	}
	ui_notif_power_lost
	{
		string id = "ui_notif_power_lost"
		string data = "Power lost"
	}
	ui_notif_objective_complete
	{
		string id = "ui_notif_objective_complete"
		string data = "Objective complete"
	}
	ui_notif_killstreak
	{
		string id = "ui_notif_killstreak"
		string data = "{kills} kill streak!"
	}
	ui_notif_slaughter_bonus
	{
		string id = "ui_notif_slaughter_bonus"
		string data = "Slaughter bonus +{bonus}"
	}
	// The options page: its title, entries, items, cell labels and popups.
	ui_pausebar_options
	{
		string id = "ui_pausebar_options"
		string data = "Options"
	}
	ui_options_language
	{
		string id = "ui_options_language"
		string data = "Language"
	}
	ui_options_sound
	{
		string id = "ui_options_sound"
		string data = "Sound"
	}
	ui_options_controls
	{
		string id = "ui_options_controls"
		string data = "Controls"
	}
	ui_options_graphics
	{
		string id = "ui_options_graphics"
		string data = "Graphics"
	}
	ui_options_achievement
	{
		string id = "ui_options_achievement"
		string data = "Achievements"
	}
	ui_options_social
	{
		string id = "ui_options_social"
		string data = "Social"
	}
	ui_options_about
	{
		string id = "ui_options_about"
		string data = "About"
	}
	ui_options_reset_profile
	{
		string id = "ui_options_reset_profile"
		string data = "Reset profile"
	}
	ui_option_sound
	{
		string id = "ui_option_sound"
		string data = "Sound"
	}
	ui_option_sfx_volume
	{
		string id = "ui_option_sfx_volume"
		string data = "Effects volume"
	}
	ui_option_music_volume
	{
		string id = "ui_option_music_volume"
		string data = "Music volume"
	}
	ui_option_flip_sticks
	{
		string id = "ui_option_flip_sticks"
		string data = "Swap sticks"
	}
	ui_option_static_sticks
	{
		string id = "ui_option_static_sticks"
		string data = "Fixed sticks"
	}
	ui_option_drag_sticks
	{
		string id = "ui_option_drag_sticks"
		string data = "Sticks follow the finger"
	}
	ui_option_gun_after_throw
	{
		string id = "ui_option_gun_after_throw"
		string data = "Gun after a throw"
	}
	ui_option_move_sens
	{
		string id = "ui_option_move_sens"
		string data = "Move sensitivity"
	}
	ui_option_aim_sens
	{
		string id = "ui_option_aim_sens"
		string data = "Aim sensitivity"
	}
	ui_option_website
	{
		string id = "ui_option_website"
		string data = "Visit the website"
	}
	ui_credits_developed_by
	{
		string id = "ui_credits_developed_by"
		string data = "Developed by"
	}
	ui_sign_in
	{
		string id = "ui_sign_in"
		string data = "Sign in"
	}
	ui_sign_out
	{
		string id = "ui_sign_out"
		string data = "Sign out"
	}
	ui_gfx_low
	{
		string id = "ui_gfx_low"
		string data = "Low"
	}
	ui_gfx_mid
	{
		string id = "ui_gfx_mid"
		string data = "Medium"
	}
	ui_gfx_high
	{
		string id = "ui_gfx_high"
		string data = "High"
	}
	popup_achievement_unavailable_title
	{
		string id = "popup_achievement_unavailable_title"
		string data = "Achievements"
	}
	popup_achievement_unavailable_message
	{
		string id = "popup_achievement_unavailable_message"
		string data = "Sign in to the game network to see your achievements."
	}
	popup_confirm_reset_title
	{
		string id = "popup_confirm_reset_title"
		string data = "Reset profile"
	}
	popup_confirm_reset_message
	{
		string id = "popup_confirm_reset_message"
		string data = "All progress, credits and equipment will be lost. Reset the profile?"
	}
	popup_button_reset
	{
		string id = "popup_button_reset"
		string data = "Reset"
	}
	// The stage-end page: its banner, statistics lines, popups and end
	// buttons.
	ui_stageend_floorcomplete
	{
		string id = "ui_stageend_floorcomplete"
		string data = "Floor {floor} of {credits} complete"
	}
	ui_stageend_kills
	{
		string id = "ui_stageend_kills"
		string data = "Kills"
	}
	ui_stageend_killstreak_bonus
	{
		string id = "ui_stageend_killstreak_bonus"
		string data = "Kill streak bonus"
	}
	ui_stage_exterminate_bonus
	{
		string id = "ui_stage_exterminate_bonus"
		string data = "Extermination bonus"
	}
	ui_stageend_difmult
	{
		string id = "ui_stageend_difmult"
		string data = "Difficulty multiplier"
	}
	ui_hud_score
	{
		string id = "ui_hud_score"
		string data = "Score"
	}
	ui_salary_rating
	{
		string id = "ui_salary_rating"
		string data = "Rating"
	}
	ui_salary
	{
		string id = "ui_salary"
		string data = "Salary"
	}
	ui_salary_stat_gorkills
	{
		string id = "ui_salary_stat_gorkills"
		string data = "Credits collected"
	}
	ui_salary_shaft_completion
	{
		string id = "ui_salary_shaft_completion"
		string data = "Shaft completed"
	}
	ui_stageend_prevhiscore
	{
		string id = "ui_stageend_prevhiscore"
		string data = "Previous best"
	}
	ui_continue
	{
		string id = "ui_continue"
		string data = "Continue"
	}
	ui_restart_stage
	{
		string id = "ui_restart_stage"
		string data = "Restart"
	}
	ui_issue_challenge
	{
		string id = "ui_issue_challenge"
		string data = "Challenge"
	}
	// The store page.
	ui_store
	{
		string id = "ui_store"
		string data = "Credit store"
	}
	ui_tap_to_purchase
	{
		string id = "ui_tap_to_purchase"
		string data = "Tap twice to buy"
	}
	ui_tap_to_purchase_GAMEPAD
	{
		string id = "ui_tap_to_purchase_GAMEPAD"
		string data = "Press twice to buy"
	}
	ui_store_payment_waiting
	{
		string id = "ui_store_payment_waiting"
		string data = "Payment still pending"
	}
	// The social pages: rows, titles, buttons and their messages.
	ui_floor
	{
		string id = "ui_floor"
		string data = "Floor"
	}
	ui_ch_challenge
	{
		string id = "ui_ch_challenge"
		string data = "Challenge"
	}
	ui_ch_invite
	{
		string id = "ui_ch_invite"
		string data = "Invite"
	}
	ui_ch_send_challenge
	{
		string id = "ui_ch_send_challenge"
		string data = "Send"
	}
	ui_ch_respond
	{
		string id = "ui_ch_respond"
		string data = "Play"
	}
	ui_ch_completed
	{
		string id = "ui_ch_completed"
		string data = "Completed"
	}
	ui_ch_declined
	{
		string id = "ui_ch_declined"
		string data = "Declined"
	}
	ui_ch_choose_friend
	{
		string id = "ui_ch_choose_friend"
		string data = "Challenge a friend"
	}
	ui_ch_friends
	{
		string id = "ui_ch_friends"
		string data = "Friends"
	}
	ui_challenges
	{
		string id = "ui_challenges"
		string data = "Challenges"
	}
	ui_not_signed_in
	{
		string id = "ui_not_signed_in"
		string data = "Sign in to the game network to see your friends and scores."
	}
	ui_no_challenges_found
	{
		string id = "ui_no_challenges_found"
		string data = "No challenges yet."
	}
	ui_no_friends_found
	{
		string id = "ui_no_friends_found"
		string data = "No friends found."
	}
	ui_no_scores_found
	{
		string id = "ui_no_scores_found"
		string data = "No scores on this board yet."
	}
	// The main menu.
	ui_leaderboards
	{
		string id = "ui_leaderboards"
		string data = "Leaderboard"
	}
	ui_loadout
	{
		string id = "ui_loadout"
		string data = "Loadout"
	}
	ui_play
	{
		string id = "ui_play"
		string data = "Play"
	}
	ui_level
	{
		string id = "ui_level"
		string data = "Floor"
	}
	ui_selected_floor
	{
		string id = "ui_selected_floor"
		string data = "Floor {floor} of {credits}"
	}
	ui_select_armor
	{
		string id = "ui_select_armor"
		string data = "Tap to select your armour"
	}
	ui_select_primary
	{
		string id = "ui_select_primary"
		string data = "Tap to select a primary weapon"
	}
	ui_select_secondary
	{
		string id = "ui_select_secondary"
		string data = "Tap to select a secondary weapon"
	}
	ui_lvl_locked
	{
		string id = "ui_lvl_locked"
		string data = "Locked"
	}
	ui_lvl_unlocked
	{
		string id = "ui_lvl_unlocked"
		string data = "Unlocked!"
	}
	ui_chdata_starsneeded
	{
		string id = "ui_chdata_starsneeded"
		string data = "{stars} more stars to open"
	}
	ui_chdata_difficulty
	{
		string id = "ui_chdata_difficulty"
		string data = "Difficulty"
	}
	diff_easy
	{
		string id = "diff_easy"
		string data = "Easy"
	}
	diff_medium
	{
		string id = "diff_medium"
		string data = "Medium"
	}
	diff_hard
	{
		string id = "diff_hard"
		string data = "Hard"
	}
	diff_very_hard
	{
		string id = "diff_very_hard"
		string data = "Very hard"
	}
	ui_chdata_score
	{
		string id = "ui_chdata_score"
		string data = "Score"
	}
	ui_chdata_lb
	{
		string id = "ui_chdata_lb"
		string data = "Rank"
	}
	ui_rank_prefix
	{
		string id = "ui_rank_prefix"
		string data = "#"
	}
	ui_rank_norank
	{
		string id = "ui_rank_norank"
		string data = "-"
	}
	ui_chdata_weekly
	{
		string id = "ui_chdata_weekly"
		string data = "This week"
	}
	ui_chdata_alltime
	{
		string id = "ui_chdata_alltime"
		string data = "All time"
	}
	chapter_chapter_1_desc
	{
		string id = "chapter.chapter_1_desc"
		string data = "The upper works"
	}
	chapter_chapter_2_desc
	{
		string id = "chapter.chapter_2_desc"
		string data = "The deep foundry"
	}
	ui_hud_high_values_eliminated
	{
		string id = "ui_hud_high_values_eliminated"
		string data = "High-value targets eliminated"
	}
	// The loadout and armour pages.
	ui_primary_weapon
	{
		string id = "ui_primary_weapon"
		string data = "Primary weapon"
	}
	ui_secondary_weapon
	{
		string id = "ui_secondary_weapon"
		string data = "Secondary weapon"
	}
	ui_wpn_please_equip
	{
		string id = "ui_wpn_please_equip"
		string data = "Choose a weapon to equip."
	}
	ui_loadout_equipped
	{
		string id = "ui_loadout_equipped"
		string data = "Equipped"
	}
	ui_stats_dps
	{
		string id = "ui_stats_dps"
		string data = "Damage per second"
	}
	ui_stats_fire_rate
	{
		string id = "ui_stats_fire_rate"
		string data = "Fire rate"
	}
	ui_stats_heatsink
	{
		string id = "ui_stats_heatsink"
		string data = "Heatsink"
	}
	ui_help_armor
	{
		string id = "ui_help_armor"
		string data = "Armour"
	}
	ui_stats_speed
	{
		string id = "ui_stats_speed"
		string data = "Speed"
	}
	ui_stats_powers
	{
		string id = "ui_stats_powers"
		string data = "Powers"
	}
	ui_dialog_tap
	{
		string id = "ui_dialog_tap"
		string data = "Tap"
	}
	// The in-game loadout picker and its item cards.
	ui_loadout_empty
	{
		string id = "ui_loadout_empty"
		string data = "Nothing to choose"
	}
	ui_loadout_no_hats
	{
		string id = "ui_loadout_no_hats"
		string data = "No hats yet"
	}
	ui_loadout_choose
	{
		string id = "ui_loadout_choose"
		string data = "Choose"
	}
	ui_help_none
	{
		string id = "ui_help_none"
		string data = "None"
	}
	ui_help_hat
	{
		string id = "ui_help_hat"
		string data = "Hat"
	}
	ui_stats_blast_radius
	{
		string id = "ui_stats_blast_radius"
		string data = "Blast radius"
	}
	ui_stats_damage
	{
		string id = "ui_stats_damage"
		string data = "Damage"
	}
	ui_stats_health
	{
		string id = "ui_stats_health"
		string data = "Health"
	}
	ui_stats_shield
	{
		string id = "ui_stats_shield"
		string data = "Shield"
	}
	ui_stats_move
	{
		string id = "ui_stats_move"
		string data = "Move"
	}
	ui_stats_noise
	{
		string id = "ui_stats_noise"
		string data = "Noise"
	}
	ui_wpnstat_range
	{
		string id = "ui_wpnstat_range"
		string data = "Range"
	}
	ui_wpnstat_ambush
	{
		string id = "ui_wpnstat_ambush"
		string data = "Ambush"
	}
	ui_wpnstat_ammo
	{
		string id = "ui_wpnstat_ammo"
		string data = "Ammo"
	}
	ui_wpnstat_noise
	{
		string id = "ui_wpnstat_noise"
		string data = "Noise"
	}
	// The HUD's mission clock, tutorial prompts, task list and kill streak.
	ui_hud_mission_time
	{
		string id = "ui_hud_mission_time"
		string data = "Mission time"
	}
	ui_tutorial_movement
	{
		string id = "ui_tutorial_movement"
		string data = "Move"
	}
	ui_tutorial_movement_desc
	{
		string id = "ui_tutorial_movement_desc"
		string data = "Drag on the left side to walk"
	}
	ui_tutorial_aimfire
	{
		string id = "ui_tutorial_aimfire"
		string data = "Aim and fire"
	}
	ui_tutorial_aimfire_desc
	{
		string id = "ui_tutorial_aimfire_desc"
		string data = "Drag on the right side to aim"
	}
	ui_tutorial_aimfire_release
	{
		string id = "ui_tutorial_aimfire_release"
		string data = "Release to fire"
	}
	ui_tutorial_crouchsneak
	{
		string id = "ui_tutorial_crouchsneak"
		string data = "Sneak"
	}
	ui_tutorial_crouchsneak_desc
	{
		string id = "ui_tutorial_crouchsneak_desc"
		string data = "Walk slowly to stay unheard"
	}
	ui_task_schedule
	{
		string id = "ui_task_schedule"
		string data = "Tasks"
	}
	ui_hud_killstreak
	{
		string id = "ui_hud_killstreak"
		string data = "Kill streak"
	}
	// The game-over page and the cut-scene's skip label.
	ui_they_got_you
	{
		string id = "ui_they_got_you"
		string data = "They got you"
	}
	ui_respawn
	{
		string id = "ui_respawn"
		string data = "Respawn"
	}
	ui_quit_to_menu
	{
		string id = "ui_quit_to_menu"
		string data = "Quit to menu"
	}
	ui_tap_to_skip
	{
		string id = "ui_tap_to_skip"
		string data = "Tap to skip"
	}
	ui_tap_to_skip_GAMEPAD
	{
		string id = "ui_tap_to_skip_GAMEPAD"
		string data = "Press A to skip"
	}
	// The touch controls' first-use prompts (the move stick's is the move
	// tutorial's "ui_tutorial_movement") and the single-shot stick's hint.
	ui_tutorial_stick_aimfire
	{
		string id = "ui_tutorial_stick_aimfire"
		string data = "Drag here to aim, let go to fire"
	}
	ui_cancel_shot
	{
		string id = "ui_cancel_shot"
		string data = "Release near the centre to cancel"
	}
	// The pause menu: its title, buttons and floor line, and the question
	// before leaving the floor.
	ui_game_paused
	{
		string id = "ui_game_paused"
		string data = "Paused"
	}
	ui_pausebar_resume
	{
		string id = "ui_pausebar_resume"
		string data = "Resume"
	}
	ui_ingame_exit
	{
		string id = "ui_ingame_exit"
		string data = "Leave floor"
	}
	ui_confirm_go_home
	{
		string id = "ui_confirm_go_home"
		string data = "Leave this floor and return to the main menu? Progress on the floor is lost."
	}
	ui_yes
	{
		string id = "ui_yes"
		string data = "Yes"
	}
	ui_no
	{
		string id = "ui_no"
		string data = "No"
	}
}
