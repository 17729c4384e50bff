#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bench.sh: builds the benchmarks, measures the game on this machine and writes
# docs/PERFORMANCE.md (update cost, frame rate, start-up, memory and processor use).
#
#   tools/bench.sh [--play-seconds S] [--switches N] [--rounds N] [--startup-runs N]
#
# --play-seconds: scripted play before the second memory reading (default 300: 5 minutes);
# --switches: screen-mode switches (default 50); --rounds: interleaved frame-rate rounds
# (default 9); --startup-runs: start-ups timed (default 5). Everything runs on private Xvfb
# servers; nothing needs a display. The figures depend on what else the machine is doing:
# the report records the load average before and after.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$(build_dir bench)"
out="$root/docs/PERFORMANCE.md"

play=300
switches=50
rounds=9
startups=5
while [ $# -gt 0 ]; do
  case "$1" in
    --play-seconds) play="$2"; shift 2 ;;
    --switches) switches="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --startup-runs) startups="$2"; shift 2 ;;
    *) echo "usage: $0 [--play-seconds S] [--switches N] [--rounds N] [--startup-runs N]" >&2; exit 2 ;;
  esac
done

bash "$root/tools/deps.sh" --test
cmake -S "$root" -B "$build" -DSNAKE_BUILD_BENCH=ON -DSNAKE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target sphere-snake rules_bench frame_bench probe -j"$jobs"

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
uptime_before="$(uptime)"

echo "== rules: updateFrame"
"$build/bench/rules_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | tee "$logs/rules.csv"
echo "== frames: with the stand-in's process tuning, the snake culled and unculled, recorded"
"$build/bench/frame_bench" --rounds "$rounds" --unculled --recorded --breakdown | tee "$logs/frames.txt"
echo "== frames: without it"
"$build/bench/frame_bench" --rounds "$rounds" --no-tuning | tee "$logs/frames_untuned.txt"
echo "== start-up: in process"
"$build/bench/frame_bench" --startup | tee "$logs/startup_parts.txt"
echo "== start-up: from outside"
"$build/bench/probe" startup "$build/sphere-snake" --runs "$startups" | tee "$logs/startup.txt"
echo "== memory and processor"
"$build/bench/probe" memory "$build/sphere-snake" --play-seconds "$play" --switches "$switches" \
  | tee "$logs/memory.txt"
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"
uptime_after="$(uptime)"

# ---------------------------------------------------------------- the report

# The fields of a "#result NAME ..." line of a log (fields from 1 after the name).
result() { awk -v key="$2" '$1 == "#result" && $2 == key { $1 = ""; $2 = ""; sub(/^ +/, ""); print; exit }' "$1"; }
field() { echo "$1" | awk -v n="$2" '{ print $n }'; }
# Median real and CPU time in ns of a rules case.
rules_ns() { awk -F, -v name="\"$1_median\"" '$1 == name { printf "%.0f %.0f", $3, $4 }' "$logs/rules.csv"; }
# "met" or "not met" for a comparison done by awk.
verdict() { awk "BEGIN { exit !($1) }" && echo "met" || echo "**not met**"; }

cpu="$(awk -F: '/^model name/ { sub(/^ +/, "", $2); print $2; exit }' /proc/cpuinfo)"
cores="$(nproc)"
renderer="$(result "$logs/frames.txt" renderer)"
interval="$(result "$logs/frames.txt" swap_interval)"

read -r empty_fps empty_lo empty_hi empty_cpu empty_x <<<"$(result "$logs/frames.txt" fps_empty)"
frame_row() {
  local key="$1" label="$2" fps lo hi cpu x
  read -r fps lo hi cpu x <<<"$(result "$logs/frames.txt" "fps_$key")"
  local ratio
  ratio="$(awk -v a="$fps" -v b="$empty_fps" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')"
  echo "| $label | $fps ($lo–$hi) | $ratio | $cpu | $x |"
}
untuned() { field "$(result "$logs/frames_untuned.txt" "fps_$1")" "$2"; }

read -r len100_fps _ _ len100_cpu _ <<<"$(result "$logs/frames.txt" fps_len100)"
len100_ratio="$(awk -v a="$len100_fps" -v b="$empty_fps" 'BEGIN { printf "%.3f", a / b }')"
# Culled against unculled, same run: by frame rate, and by the game's processor time per frame.
cull_ratio() {
  local culled unculled
  culled="$(result "$logs/frames.txt" "fps_len$1")"
  unculled="$(result "$logs/frames.txt" "fps_len$1_unculled")"
  awk -v a="$culled" -v b="$unculled" 'BEGIN { split(a, x, " "); split(b, y, " ");
    printf "%.2f %.2f", (y[1] > 0 ? x[1] / y[1] : 0), (x[4] > 0 ? y[4] / x[4] : 0) }'
}
read -r cull100_fps_ratio cull100_cpu_ratio <<<"$(cull_ratio 100)"
read -r rec_fps rec_lo rec_hi rec_cpu _ <<<"$(result "$logs/frames.txt" fps_len100_recorded)"
read -r rec_ratio rec_ratio_lo rec_ratio_hi rec_cpu_ratio rec_cpu_lo rec_cpu_hi <<<"$(result "$logs/frames.txt" recorded_ratio)"
read -r journal_bytes _ _ <<<"$(result "$logs/frames.txt" journal_bytes_per_frame)"
read -r unculled100_fps _ _ unculled100_cpu _ <<<"$(result "$logs/frames.txt" fps_len100_unculled)"
read -r upd100_real upd100_cpu <<<"$(rules_ns BM_UpdateFrame/100)"
read -r step100_real step100_cpu <<<"$(rules_ns BM_UpdateFrameWithStep/100)"
read -r start_frame start_lo start_hi <<<"$(result "$logs/startup.txt" startup_frame_ms)"
start_question="$(result "$logs/startup.txt" startup_question_ms)"
read -r parts_window parts_init parts_first parts_second <<<"$(result "$logs/startup_parts.txt" startup_parts)"
rss_start="$(result "$logs/memory.txt" rss_start_kb)"
read -r rss_play played <<<"$(result "$logs/memory.txt" rss_play_kb)"
read -r rss_before rss_first rss_last rss_spread nswitch <<<"$(result "$logs/memory.txt" rss_switch_kb)"
switch_ms="$(result "$logs/memory.txt" switch_ms)"
cpu_visible="$(result "$logs/memory.txt" cpu_visible_percent)"
cpu_min="$(result "$logs/memory.txt" cpu_minimised_percent)"

mkdir -p "$(dirname "$out")"
{
  echo "# Performance"
  echo
  echo "Generated by \`tools/bench.sh\` (run it from the project folder; it installs what is missing,"
  echo "builds \`build-bench/\` and rewrites this file). Do not edit by hand."
  echo
  echo "| | |"
  echo "|---|---|"
  echo "| Date | $(date -u '+%Y-%m-%d %H:%M UTC') |"
  echo "| CPU | $cpu, $cores cores |"
  echo "| GL renderer | $renderer |"
  echo "| Swap interval | requested 1 (vsync); the context reports $interval: under Xvfb nothing waits for a vertical blank, so frames run free |"
  echo "| Load average before / after | $load_before / $load_after |"
  echo "| \`uptime\` before | $uptime_before |"
  echo "| \`uptime\` after | $uptime_after |"
  echo "| Options | \`--play-seconds $play --switches $switches --rounds $rounds --startup-runs $startups\` |"
  echo
  echo "The machine is shared: the load average and \`uptime\` above say how busy it was. Under load"
  echo "the absolute rates and times come out worse than on an idle machine, and a target measured"
  echo "under load is only as good as that run; the ratios within one run (interleaved rounds) are"
  echo "the fairer comparison."
  echo
  echo "## Targets"
  echo
  echo "| Figure | Measured | Target | |"
  echo "|---|---|---|---|"
  echo "| Full scene at length 100, median fps | $len100_fps | ≥ 60 | $(verdict "$len100_fps >= 60") |"
  echo "| \`updateFrame\` with collisions at length 100, median CPU time (wall time) | $upd100_cpu ns ($upd100_real ns) | ≤ 200 ns | $(verdict "$upd100_cpu <= 200") |"
  echo "| The same update when the snake steps | $step100_cpu ns ($step100_real ns) | ≤ 200 ns | $(verdict "$step100_cpu <= 200") |"
  echo "| Answer to the start-up question to the first frame on screen, median of $startups | $start_frame ms ($start_lo–$start_hi) | ≤ 150 ms | $(verdict "$start_frame <= 150") |"
  echo "| Process start to the question box on screen, median of $startups | $start_question ms | ≤ 100 ms | $(verdict "$start_question <= 100") |"
  echo "| Processor while minimised, over 5 s | $cpu_min % | < 1 % | $(verdict "$cpu_min < 1") |"
  echo "| RSS spread over $nswitch screen-mode switches (after switch 1 to after switch $nswitch) | $rss_spread KB | ≤ 1024 KB | $(verdict "$rss_spread <= 1024") |"
  echo
  echo "## Figures"
  echo
  echo "Ratios within one run, shown as measured: they are no targets of the project (they move from"
  echo "run to run by about as much as they once fell short of the targets set for them)."
  echo
  echo "| Figure | Measured |"
  echo "|---|---|"
  echo "| Full scene at length 100 against the empty frame, same run | $len100_ratio |"
  echo "| Full scene at length 100, culled against unculled, same run: fps (game CPU per frame) | $cull100_fps_ratio × ($cull100_cpu_ratio ×) |"
  echo
  echo "## Frame rate"
  echo
  echo "The game window (800 × 600, the shell's \`openGameWindow\` over the stand-in, set up by"
  echo "\`initGame\`) on a private Xvfb. Each kind of frame runs for 400 ms at a time, the kinds take"
  echo "turns in each of $rounds rounds (after one warm-up round), and the table gives the median of the"
  echo "rounds with their range. *Empty*: \`PeekMessageA\`, \`glClear\`, \`SwapBuffers\`. *Length n*: one"
  echo "pass of the frame loop (\`PeekMessageA\`, \`updateFrame\`, \`drawFrame\`, \`SwapBuffers\`) with the"
  echo "snake at n segments, both apples, the heads-up display and the skill menu's six lines. The"
  echo "CPU columns are processor time per frame: the game process (all its threads) and the X server."
  echo
  echo "| Frame | fps, median (range) | ratio to empty | game CPU ms/frame | X server CPU ms/frame |"
  echo "|---|---|---|---|---|"
  echo "| Empty | $empty_fps ($empty_lo–$empty_hi) | 1.000 | $empty_cpu | $empty_x |"
  frame_row len3 "Length 3"
  frame_row len50 "Length 50"
  frame_row len100 "Length 100"
  echo
  echo "### Culling the snake's back faces"
  echo
  echo "The game culls the back faces of the snake's spheres (\`cullSnakeBackFaces\` in"
  echo "\`render/render.h\`); the same run draws each length also without culling, interleaved with"
  echo "the frames above. The GL tests compare the two pictures (\`tests/gl/culling_test.cpp\`): they"
  echo "differ only in single pixels of the spheres' outlines, and in the first frame after a set-up"
  echo "by at most 2 levels inside a sphere. The apples keep their back faces: culling them changed up"
  echo "to 16 pixels inside an apple by up to 21 levels."
  echo
  echo "| Frame | culled fps | unculled fps | ratio | game CPU ms/frame, culled / unculled | ratio |"
  echo "|---|---|---|---|---|---|"
  for n in 3 50 100; do
    read -r cf _ _ cc _ <<<"$(result "$logs/frames.txt" "fps_len$n")"
    read -r uf _ _ uc _ <<<"$(result "$logs/frames.txt" "fps_len${n}_unculled")"
    read -r rf rc <<<"$(cull_ratio "$n")"
    echo "| Length $n | $cf | $uf | $rf × | $cc / $uc | $rc × |"
  done
  echo
  echo "### Recording a journal"
  echo
  echo "The full scene at length 100 with the game's hooks recording a journal (\`--record\`,"
  echo "docs/JOURNAL.md) to a file in the temporary folder, interleaved in the same rounds with the"
  echo "same scene unrecorded. Each round's recorded sample is divided by the unrecorded one of that"
  echo "round; the table gives the median of the rounds and their range. The recording adds no cost"
  echo "this benchmark can tell apart from its noise when the range holds 1."
  echo
  echo "| Frame | fps, median (range) | fps recorded / unrecorded, same round | game CPU ms/frame | CPU recorded / unrecorded, same round | journal bytes/frame |"
  echo "|---|---|---|---|---|---|"
  echo "| Length 100, recorded | $rec_fps ($rec_lo–$rec_hi) | $rec_ratio ($rec_ratio_lo–$rec_ratio_hi) | $rec_cpu | $rec_cpu_ratio ($rec_cpu_lo–$rec_cpu_hi) | $journal_bytes |"
  echo
  echo "Without the stand-in's process tuning (\`--no-tuning\`: glibc's default heap trimming), in a"
  echo "run of its own:"
  echo
  echo "| Frame | fps, median | game CPU ms/frame |"
  echo "|---|---|---|"
  echo "| Empty | $(untuned empty 1) | $(untuned empty 4) |"
  echo "| Length 3 | $(untuned len3 1) | $(untuned len3 4) |"
  echo "| Length 50 | $(untuned len50 1) | $(untuned len50 4) |"
  echo "| Length 100 | $(untuned len100 1) | $(untuned len100 4) |"
  echo
  echo "Where a frame at length 100 goes: \`drawFrame\`'s steps replayed with the real drawing"
  echo "functions, with \`glFinish\` after each so that Mesa's deferred rasterisation is charged to the"
  echo "step that caused it (median of 60 frames, milliseconds), with the snake culled as the game"
  echo "draws it and without culling:"
  echo
  echo "| Step | wall, culled | CPU, all threads, culled | wall, unculled | CPU, all threads, unculled |"
  echo "|---|---|---|---|---|"
  for p in 0 1 2 3 4 5; do
    paste -d'|' <(result "$logs/frames.txt" "part_$p") <(result "$logs/frames.txt" "part_unculled_$p") \
      | awk -F'|' '{ printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $5, $6 }'
  done
  echo
  echo "## Update cost"
  echo
  echo "Google Benchmark, 10 repetitions, medians. The snake runs on skill Easy with more than five"
  echo "steps taken, so the collision test compares the head with every segment. *Without a step*:"
  echo "1 ms per update, the usual frame. *With a step*: 250 ms per update, every update moves the"
  echo "whole body."
  echo
  echo "| Length | without a step: CPU (wall) ns | with a step: CPU (wall) ns |"
  echo "|---|---|---|"
  for n in 3 50 100; do
    read -r r c <<<"$(rules_ns "BM_UpdateFrame/$n")"
    read -r sr sc <<<"$(rules_ns "BM_UpdateFrameWithStep/$n")"
    echo "| $n | $c ($r) | $sc ($sr) |"
  done
  echo
  echo "## Start-up"
  echo
  echo "From outside (\`probe startup\`): the real \`sphere-snake\` started $startups times on a private"
  echo "1024 × 768 Xvfb. The question box appears a median $start_question ms after the process start (fork);"
  echo "100 ms later the probe presses Escape on it through XTest (No: windowed), and from that key"
  echo "it reads one row of the game window every 0.25 ms until the row shows the white border"
  echo "lines over black: the first swapped frame on screen. Median $start_frame ms, range"
  echo "$start_lo–$start_hi ms."
  echo
  echo "The same steps inside one fresh process (\`frame_bench --startup\`): window, pixel format and"
  echo "context (SDL's video start, Mesa's GL library, the llvmpipe driver and LLVM loaded)"
  echo "$parts_window ms; \`initGame\` (fontconfig, FreeType, the glyph lists) $parts_init ms; first frame"
  echo "(Mesa builds or loads from its disk cache the shaders of every state the frame uses)"
  echo "$parts_first ms; second frame $parts_second ms."
  echo
  echo "## Memory and processor"
  echo
  echo "From outside (\`probe memory\`), on a private 800 × 600 Xvfb so that the full-screen switch"
  echo "succeeds; resident set size (VmRSS) of the game."
  echo
  echo "| When | RSS |"
  echo "|---|---|"
  echo "| After start-up (1 s after the first frame) | $rss_start KB |"
  echo "| After $played s of scripted play (a key every 150 ms: SPACE, arrows, ESC, '1') | $rss_play KB |"
  echo "| Before the first screen-mode switch | $rss_before KB |"
  echo "| After switch 1 | $rss_first KB |"
  echo "| After switch $nswitch | $rss_last KB |"
  echo
  echo "A switch (the message 0x0401 sent as the stand-in's X11 client message) takes $switch_ms ms"
  echo "(median) from the message to the new window's first frame. Processor use of the game over 5 s:"
  echo "$cpu_visible % of one core while visible (the loop runs free under Xvfb), $cpu_min % while"
  echo "minimised (iconified and unmapped, as a window manager does)."
} >"$out"
echo "wrote $out"
