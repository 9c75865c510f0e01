#!/usr/bin/env bash
# Makes the game's sound files under data/archives/data/sounds/ (the archive
# path "sounds/<name>.psn"): each sound is synthesised with sox and written
# with psnd.py. The results are committed; run this again only to change them
# (sox and Debian's /usr/bin/python3 are needed then, not by the build).
set -euo pipefail

cd "$(dirname "$0")/../.."
out=data/archives/data/sounds
psnd=tools/psnd/psnd.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Every source: mono, 16-bit, 22050 Hz (the mixer's rate).
synth() {
  local name=$1
  shift
  sox -q -n -r 22050 -c 1 -b 16 "$work/$name.wav" "$@"
}

synth ui_click synth 0.03 sine 2200 fade t 0 0.03 0.025 vol 0.6
synth ui_back synth 0.05 square 900 fade t 0 0.05 0.04 vol 0.4
synth tone_1khz synth 0.5 sine 1000 vol 0.5
synth impact synth 0.25 brownnoise lowpass 900 fade q 0.002 0.25 0.22 vol 0.9
synth explosion synth 1.2 brownnoise lowpass 500 overdrive 10 fade q 0.01 1.2 1.1 vol 0.9
synth fire_loop synth 2.0 pinknoise lowpass 1800 tremolo 7 50 vol 0.5
synth pickup synth 0.15 sine 880-1760 fade t 0 0.15 0.05 vol 0.5
# The interaction accepted (a rising pair), declined (a low buzz), and a
# body pressing into cover (a short muffled thump).
synth interact_ok synth 0.08 sine 660 : synth 0.1 sine 990 fade t 0 0.1 0.06 vol 0.5
synth interact_fail synth 0.2 square 180 lowpass 1200 fade t 0 0.2 0.1 vol 0.4
sox -q -R -n -r 22050 -c 1 -b 16 "$work/body_cover.wav" synth 0.15 brownnoise lowpass 400 fade q 0.002 0.15 0.12 vol 0.9
synth alarm synth 0.6 square 660 : synth 0.6 square 880
# The kill-streak fanfares: a rising triad, higher and longer for each.
synth killstreak_a synth 0.12 sine 523 : synth 0.12 sine 659 : synth 0.25 sine 784 fade t 0 0.25 0.15 vol 0.6
synth killstreak_b synth 0.12 sine 659 : synth 0.12 sine 784 : synth 0.12 sine 988 : synth 0.3 sine 1319 \
  fade t 0 0.3 0.2 vol 0.6
synth killstreak_c synth 0.1 square 784 : synth 0.1 square 988 : synth 0.1 square 1175 : synth 0.5 square 1568 \
  vol 0.3 lowpass 3000 fade t 0 0.5 0.35
sox -q "$work/alarm.wav" "$work/alarm_loop.wav" vol 0.3
# The AI's alert-state calls: a rising query, a sharp rising call, a
# falling cry.
synth ai_curious synth 0.3 sine 400-700 fade t 0.02 0.3 0.1 vol 0.5
synth ai_alerted synth 0.25 square 700-1400 fade t 0 0.25 0.05 vol 0.4
synth ai_fleeing synth 0.4 sawtooth 900-300 fade t 0 0.4 0.1 vol 0.4

# The characters' footsteps on the five surfaces (data/db/actors.hxx): short
# filtered noise bursts, soft for dirt, hollow for wood, ringing for metal,
# hard for stone, a splash for water; a creature going under (a falling
# gurgle) and a body's death cry. Noise drawn repeatably (-R).
step() {
  local name=$1
  shift
  sox -q -R -n -r 22050 -c 1 -b 16 "$work/$name.wav" "$@"
}
step step_dirt synth 0.08 brownnoise lowpass 600 fade q 0.002 0.08 0.06 vol 0.8
step step_wood synth 0.09 pinknoise bandpass 400 200 fade q 0.002 0.09 0.07 vol 0.9
step step_metal synth 0.12 whitenoise bandpass 2500 300 fade q 0.001 0.12 0.1 vol 0.6
step step_stone synth 0.07 pinknoise highpass 800 fade q 0.001 0.07 0.06 vol 0.7
step step_water synth 0.2 whitenoise lowpass 3000 tremolo 30 80 fade q 0.01 0.2 0.15 vol 0.6
step submerge synth 0.6 brownnoise lowpass 500 tremolo 12 70 fade q 0.02 0.6 0.4 vol 0.8
synth death synth 0.5 sawtooth 500-150 lowpass 1500 fade t 0 0.5 0.3 vol 0.5

# Thunder, which the lightning of data/db/timeofday.hxx plays: a sharp crack
# running into a long low rumble. Noise drawn repeatably (-R), so that
# making it again writes the same file.
sox -q -R -n -r 22050 -c 1 -b 16 "$work/crack.wav" synth 0.2 whitenoise lowpass 2500 fade q 0.005 0.2 0.15 vol 0.8
sox -q -R -n -r 22050 -c 1 -b 16 "$work/rumble.wav" synth 2.8 brownnoise lowpass 250 tremolo 4 60 \
  fade q 0.1 2.8 2.2 vol 0.9
sox -q -R "$work/crack.wav" "$work/rumble.wav" "$work/thunder.wav"

# The weapons: a shot (a sharp burst), a reload (two metal clicks) and its
# end (a snap), the tail of sustained fire, a rising windup hum (looping)
# and an empty weapon's dry click. Noise drawn repeatably (-R).
step weapon_fire synth 0.18 whitenoise lowpass 3000 overdrive 8 fade q 0.001 0.18 0.15 vol 0.9
step weapon_reload synth 0.05 whitenoise bandpass 3000 400 fade q 0.001 0.05 0.04 : synth 0.25 sine 0 : \
  synth 0.05 whitenoise bandpass 2500 400 fade q 0.001 0.05 0.04 vol 0.7
step weapon_reload_end synth 0.08 whitenoise bandpass 1800 300 fade q 0.001 0.08 0.06 vol 0.8
step weapon_fireloop_end synth 0.4 pinknoise lowpass 1500 fade q 0.01 0.4 0.35 vol 0.5
# The elevators: a rising hum as one arrives, a falling one as it leaves
# for the next floor (both as long as the ride).
synth elevator_incoming synth 2.0 sawtooth 60-110 lowpass 500 tremolo 6 30 fade t 0.1 2.0 0.3 vol 0.4
synth elevator_nextfloor synth 2.0 sawtooth 110-60 lowpass 500 tremolo 6 30 fade t 0.1 2.0 0.3 vol 0.4
synth weapon_windup synth 0.5 sawtooth 120-480 lowpass 1200 vol 0.3
step weapon_click synth 0.02 whitenoise highpass 2000 fade q 0.001 0.02 0.015 vol 0.6

# The music pair: a bass line on the left, a pad on the right, one bar of
# four notes each, looping.
notes_left=(A2 F2 C3 G2)
notes_right=("A3 C4 E4" "F3 A3 C4" "C4 E4 G4" "G3 B3 D4")
for i in 0 1 2 3; do
  synth "left$i" synth 1 pluck "${notes_left[$i]}" fade t 0 1 0.2 vol 0.7
  read -r -a chord <<<"${notes_right[$i]}"
  sox -q -n -r 22050 -c 3 -b 16 "$work/chord$i.wav" synth 1 sine "${chord[0]}" sine "${chord[1]}" sine "${chord[2]}" \
    fade t 0.05 1 0.1
  sox -q "$work/chord$i.wav" -c 1 "$work/right$i.wav" remix 1-3 vol 0.25
done
sox -q "$work"/left{0,1,2,3}.wav "$work/music_left.wav"
sox -q "$work"/right{0,1,2,3}.wav "$work/music_right.wav"
# A second pair in the same manner, for a playlist's other track: a slower
# bar in D minor.
notes_left=(D2 A#1 F2 C2)
notes_right=("D3 F3 A3" "A#2 D3 F3" "F3 A3 C4" "C3 E3 G3")
for i in 0 1 2 3; do
  synth "left2_$i" synth 1.5 pluck "${notes_left[$i]}" fade t 0 1.5 0.3 vol 0.7
  read -r -a chord <<<"${notes_right[$i]}"
  sox -q -n -r 22050 -c 3 -b 16 "$work/chord2_$i.wav" synth 1.5 sine "${chord[0]}" sine "${chord[1]}" \
    sine "${chord[2]}" fade t 0.1 1.5 0.2
  sox -q "$work/chord2_$i.wav" -c 1 "$work/right2_$i.wav" remix 1-3 vol 0.25
done
sox -q "$work"/left2_{0,1,2,3}.wav "$work/music2_left.wav"
sox -q "$work"/right2_{0,1,2,3}.wav "$work/music2_right.wav"

for name in ui_click ui_back tone_1khz impact explosion thunder ai_curious ai_alerted ai_fleeing interact_ok interact_fail \
  body_cover step_dirt step_wood step_metal step_stone step_water submerge death weapon_fire weapon_reload \
  weapon_reload_end weapon_fireloop_end weapon_click elevator_incoming elevator_nextfloor killstreak_a killstreak_b \
  killstreak_c; do
  "$psnd" "$work/$name.wav" "$out/$name.psn"
done
"$psnd" "$work/fire_loop.wav" "$out/fire_loop.psn" --loop
"$psnd" "$work/weapon_windup.wav" "$out/weapon_windup.psn" --loop
"$psnd" "$work/music_left.wav" "$out/music_left.psn" --loop
"$psnd" "$work/music_right.wav" "$out/music_right.psn" --loop
"$psnd" "$work/music2_left.wav" "$out/music2_left.psn" --loop
"$psnd" "$work/music2_right.wav" "$out/music2_right.psn" --loop
# 16-bit PCM.
"$psnd" "$work/pickup.wav" "$out/pickup.psn" --pcm
# Every optional field written out, loop points announcing the loop, and a
# header block longer than the 48 bytes the reader looks at.
frames=$(soxi -s "$work/alarm_loop.wav")
"$psnd" "$work/alarm_loop.wav" "$out/alarm_loop.psn" --pad 30 \
  --field channels=1 --field bits=4 --field field_a=256 --field loop_start=0 --field loop_end="$frames" \
  --field field_b=128 --field field_c=1 --field compressed=1 --field count="$frames" --field field_d=128 \
  --field field_e=0 --field field_f=0
ls -l "$out"
