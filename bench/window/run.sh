#!/usr/bin/env bash
# Window benchmark: launch time, idle and playing CPU, and memory of the desktop game next to
# Debian's gnome-2048, both on one virtual X display. Prints a table, writes the figures as JSON.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$HERE/../.." && pwd)
GAME=$REPO/build/winbench/app/bobblepip
OUT=$REPO/build/bench-window.json
GNOME_2048=/usr/games/gnome-2048
LAUNCH_REPEATS=5
SEED=1

usage() {
    cat <<EOF
Usage: $0 [--out FILE] [--game BINARY]
  --out FILE     where the JSON figures go (default $OUT)
  --game BINARY  the game to measure (default $GAME)
EOF
}

while (($#)); do
    case $1 in
        --out) OUT=$2; shift 2 ;;
        --game) GAME=$2; shift 2 ;;
        -h | --help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
done

# The whole run stays within three minutes, whatever hangs.
if [[ -z ${WINBENCH_BOUNDED:-} ]]; then
    exec env WINBENCH_BOUNDED=1 timeout --foreground --kill-after=5 175 "$0" --out "$OUT" --game "$GAME"
fi

ensure_tools() {
    local missing=()
    command -v Xvfb >/dev/null || missing+=(xvfb)
    command -v xdotool >/dev/null || missing+=(xdotool)
    [[ -x $GNOME_2048 ]] || missing+=(gnome-2048)
    ((${#missing[@]} == 0)) && return 0
    local install=(apt-get install -y --no-install-recommends "${missing[@]}")
    if (($(id -u) != 0)); then
        echo "missing tools; install them with: sudo ${install[*]}" >&2
        exit 1
    fi
    echo "installing ${missing[*]}" >&2
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive "${install[@]}" >/dev/null
}

ensure_tools
if [[ ! -x $GAME ]]; then
    echo "no game binary at $GAME; build it with:" >&2
    echo "  cmake -S $REPO -B $REPO/build/winbench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo" >&2
    echo "  cmake --build $REPO/build/winbench --target bobblepip bobblepip_art_assets bobblepip_sound_assets" >&2
    exit 1
fi

source "$HERE/probes.sh"

WORK=$(mktemp -d /tmp/winbench.XXXXXX)
SHOTS=$(dirname "$OUT")/bench-window-shots
XVFB_PID=

cleanup() {
    set +e  # stop everything, whatever fails on the way
    local xvfb=$XVFB_PID
    [[ -n $xvfb ]] && unset "STARTED[$xvfb]"
    stop_all_started  # the programs first, the display they draw on last
    if [[ -n $xvfb ]]; then STARTED[$xvfb]=1; stop_pid "$xvfb"; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

start_display() {
    local n
    for ((n = 90; n < 200; n++)); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 1080x1920x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        STARTED[$XVFB_PID]=1
        export DISPLAY=:$n
        local i
        for ((i = 0; i < 200; i++)); do
            xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.02
        done
        stop_pid "$XVFB_PID"
        XVFB_PID=
    done
    echo "cannot start Xvfb on a free display" >&2
    exit 1
}

# --- the two programs -----------------------------------------------------------------------

declare -A R  # figures, keyed "subject.group.metric"
declare -A SUBJECT_ENV=([ours]="" [ours_lp1]="LP_NUM_THREADS=1" [ours_large]="" [g2048]="")
declare -A LABEL=(
    [ours]="bobblepip, llvmpipe threads by default"
    [ours_lp1]="bobblepip, LP_NUM_THREADS=1"
    [ours_large]="bobblepip, window resized to 1080x1920"
    [g2048]="gnome-2048 $(dpkg-query -W -f '${Version}' gnome-2048 2>/dev/null || true)"
)
OURS_MATCH=(--name '^Bobblepip$')
G2048_MATCH=(--class '^Gnome-2048$')

fresh_dir() { mktemp -d "$WORK/run.XXXXXX"; }

# Starts a subject with the given extra game flags; sets LAUNCH_PID and RUN_DIR.
start_subject() {
    local subject=$1; shift
    RUN_DIR=$(fresh_dir)
    local envs=(NO_AT_BRIDGE=1 ${SUBJECT_ENV[$subject]})
    if [[ $subject == g2048 ]]; then
        mkdir -p "$RUN_DIR/home"
        launch "$RUN_DIR/out" "${envs[@]}" HOME="$RUN_DIR/home" XDG_CONFIG_HOME="$RUN_DIR/home/config" \
            XDG_DATA_HOME="$RUN_DIR/home/data" XDG_CACHE_HOME="$RUN_DIR/home/cache" GSETTINGS_BACKEND=memory \
            -- "$GNOME_2048"
    else
        local data=$RUN_DIR/data
        if [[ ${1:-} == --primed ]]; then shift; cp -r "$PRIMED_DATA" "$data"; fi
        launch "$RUN_DIR/out" "${envs[@]}" -- "$GAME" --data-dir "$data" --seed "$SEED" --stats "$@"
    fi
}

window_of() {
    local subject=$1 pid=$2
    if [[ $subject == g2048 ]]; then wait_window 10000 "$pid" "${G2048_MATCH[@]}"; else wait_window 10000 "$pid" "${OURS_MATCH[@]}"; fi
}

window_size() { xwininfo -id "$1" 2>/dev/null | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}' || true; }

sleep_until() { local left=$(( $1 - $(now_ms) )); ((left > 0)) && sleep "$(awk -v ms="$left" 'BEGIN {print ms / 1000}')"; return 0; }

shot() {
    command -v import >/dev/null || return 0
    mkdir -p "$SHOTS"
    import -window "$1" "$SHOTS/$2.png" 2>/dev/null || true
}

# A data dir whose first-play view was already shown, so keys reach the board at once.
prime_data_dir() {
    start_subject ours
    local pid=$LAUNCH_PID
    if ! window_of ours "$pid" >/dev/null; then
        echo "the game showed no window:" >&2
        cat "$RUN_DIR/out.err" >&2
        exit 1
    fi
    sleep 1
    stop_pid "$pid"
    PRIMED_DATA=$RUN_DIR/data
}

measure_launch() {
    local subject=$1 runs=() i pid
    for ((i = 0; i < LAUNCH_REPEATS; i++)); do
        start_subject "$subject"
        pid=$LAUNCH_PID
        if window_of "$subject" "$pid" >/dev/null; then runs+=($(( $(now_ms) - LAUNCH_MS ))); fi
        stop_pid "$pid"
    done
    R[$subject.launch.runs_ms]=$(IFS=,; echo "${runs[*]}")
    ((${#runs[@]})) && R[$subject.launch.median_ms]=$(median "${runs[@]}")
    return 0
}

# All idle subjects at once: each is measured by its own CPU ticks and barely uses the CPU.
measure_idle() {
    local subject pids=() t0= a=() b=() ta tb i
    for subject in "$@"; do start_subject "$subject"; pids+=("$LAUNCH_PID"); t0=${t0:-$LAUNCH_MS}; done
    for i in "${!pids[@]}"; do
        R[${@:i+1:1}.idle.window_size]=$(window_size "$(window_of "${@:i+1:1}" "${pids[i]}" || true)")
    done
    sleep_until $((t0 + 3000))
    ta=$(now_ms)
    for i in "${!pids[@]}"; do a[i]=$(cpu_ticks "${pids[i]}"); done
    sleep_until $((ta + 10000))
    tb=$(now_ms)
    for i in "${!pids[@]}"; do
        b[i]=$(cpu_ticks "${pids[i]}")
        [[ -n ${a[i]} && -n ${b[i]} ]] && R[${@:i+1:1}.idle.cpu_pct]=$(cpu_percent $((b[i] - a[i])) $((tb - ta)))
        R[${@:i+1:1}.idle.threads]=$(thread_count "${pids[i]}")
        read -r R[${@:i+1:1}.idle.vmrss_kb] R[${@:i+1:1}.idle.vmhwm_kb] < <(memory_kb "${pids[i]}")
        R[${@:i+1:1}.idle.pss_kb]=$(pss_kb "${pids[i]}")
        R[${@:i+1:1}.idle.driver_rss_kb]=$(driver_rss_kb "${pids[i]}")
        stop_pid "${pids[i]}"
    done
}

# One playing run: warm-up of 3 s from launch, then 10 s measured (keys sent when KEYS given).
# Sets PLAY_TICKS, PLAY_MS, PLAY_OUT, and memory figures under "$subject.$mode".
# Usage: play_run SUBJECT MODE SECONDS KEYS|- RESIZE|- GAME_FLAGS...
play_run() {
    local subject=$1 mode=$2 seconds=$3 keys=$4 resize=$5; shift 5
    local t0 pid wid ta tb a b
    start_subject "$subject" "$@"
    pid=$LAUNCH_PID
    t0=$LAUNCH_MS
    wid=$(window_of "$subject" "$pid") || { stop_pid "$pid"; return 1; }
    # At the origin, so the whole bigger window lies on the screen.
    [[ $resize != - ]] && { xdotool windowmove --sync "$wid" 0 0 windowsize --sync "$wid" ${resize/x/ } || true; }
    ((seconds > 3)) && R[$subject.$mode.window_size]=$(window_size "$wid")
    sleep_until $((t0 + 3000))
    if ((seconds > 3)); then
        [[ $keys != - ]] && { xdotool windowfocus --sync "$wid" || true; press_keys_for 10 ${keys//,/ }; }
        ta=$(now_ms)
        a=$(cpu_ticks "$pid")
        sleep_until $((ta + 10000))
        tb=$(now_ms)
        b=$(cpu_ticks "$pid")
        [[ -n $a && -n $b ]] || { echo "$subject $mode: the program ended during the measurement" >&2; stop_pid "$pid"; return 1; }
        PLAY_TICKS=$((b - a))
        PLAY_MS=$((tb - ta))
        read -r R[$subject.$mode.vmrss_kb] R[$subject.$mode.vmhwm_kb] < <(memory_kb "$pid")
        R[$subject.$mode.driver_rss_kb]=$(driver_rss_kb "$pid")
        R[$subject.$mode.threads]=$(thread_count "$pid")
        shot "$wid" "$subject-$mode"
        [[ $keys != - ]] && reap_pid "$KEYS_PID"
    fi
    stop_pid "$pid"
    PLAY_OUT=$RUN_DIR/out
}

# CPU over the 10 s window; for ours also frames drawn in it, from a 13 s run less a 3 s run.
measure_play() {
    local subject=$1 mode=$2 keys=$3 resize=$4; shift 4
    play_run "$subject" "$mode" 13 "$keys" "$resize" "$@" || return 0
    R[$subject.$mode.cpu_pct]=$(cpu_percent "$PLAY_TICKS" "$PLAY_MS")
    [[ $subject == g2048 ]] && return 0
    local long=$PLAY_OUT
    play_run "$subject" "$mode" 3 - "$resize" "$@" || return 0
    local frames cpu
    frames=$(awk -v a="$(stats_field "$long" frames_drawn)" -v b="$(stats_field "$PLAY_OUT" frames_drawn)" 'BEGIN {print a - b}')
    cpu=$(awk -v a="$(stats_field "$long" cpu_seconds)" -v b="$(stats_field "$PLAY_OUT" cpu_seconds)" 'BEGIN {print a - b}')
    R[$subject.$mode.frames]=$frames
    R[$subject.$mode.fps]=$(awk -v f="$frames" -v ms="$PLAY_MS" 'BEGIN {printf "%.1f", f / (ms / 1000)}')
    ((frames > 0)) && R[$subject.$mode.cpu_ms_per_frame]=$(awk -v c="$cpu" -v f="$frames" 'BEGIN {printf "%.2f", 1000 * c / f}')
    R[$subject.$mode.max_rss_kb]=$(stats_field "$long" max_rss_kb)
}

# --- the run ----------------------------------------------------------------------------------

rm -f "$SHOTS"/*.png  # only this run's pictures
start_display
echo "display $DISPLAY (1080x1920x24), $(nproc) cores, game $GAME" >&2
prime_data_dir
echo "launch times..." >&2
for s in ours ours_lp1 g2048; do measure_launch "$s"; done
echo "idle..." >&2
measure_idle ours ours_lp1 g2048
echo "autoplay on the demo board..." >&2
measure_play ours autoplay - - --demo-board --autoplay
measure_play ours_lp1 autoplay - - --demo-board --autoplay
measure_play ours_large autoplay - 1080x1920 --demo-board --autoplay
echo "arrow-key play..." >&2
measure_play ours keys Left,Right - --primed --demo-board
measure_play ours_lp1 keys Left,Right - --primed --demo-board
measure_play g2048 keys Left,Up,Right,Down -

# --- report -----------------------------------------------------------------------------------

MB=1024
fig() { echo "${R[$1]:-}"; }
cell() { local v; v=$(fig "$1"); echo "${v:--}"; }
mb() { local v; v=$(fig "$1"); [[ -n $v ]] && awk -v k="$v" 'BEGIN {printf "%.1f", k / 1024}' || echo -; }

# Verdict of one figure against an upper bound: "yes", "NO" or "-".
under() { local v; v=$(fig "$1"); [[ -z $v ]] && { echo -; return; }; awk -v v="$v" -v lim="$2" 'BEGIN {print (v < lim) ? "yes" : "NO"}'; }

COLS=(ours ours_lp1 ours_large g2048)
row() {
    local label=$1 metric=$2 kind=${3:-plain} s
    printf '%-34s' "$label"
    for s in "${COLS[@]}"; do
        if [[ $kind == mb ]]; then printf '%14s' "$(mb "$s.$metric")"; else printf '%14s' "$(cell "$s.$metric")"; fi
    done
    echo
}

{
    echo
    printf '%-34s%14s%14s%14s%14s\n' "" "ours" "ours" "ours" "gnome-2048"
    printf '%-34s%14s%14s%14s%14s\n' "" "llvmpipe" "LP_NUM_" "1080x1920" ""
    printf '%-34s%14s%14s%14s%14s\n' "" "default" "THREADS=1" "window" ""
    row "launch -> window shown, median ms" launch.median_ms
    row "idle: CPU, % of a core (3-13 s)" idle.cpu_pct
    row "  window size" idle.window_size
    row "  threads" idle.threads
    row "  VmRSS, MB" idle.vmrss_kb mb
    row "  PSS, MB" idle.pss_kb mb
    row "    of it Mesa/LLVM libraries (RSS), MB" idle.driver_rss_kb mb
    row "autoplay, demo board: CPU %" autoplay.cpu_pct
    row "  window size" autoplay.window_size
    row "  frames drawn in 10 s" autoplay.frames
    row "  frames per second" autoplay.fps
    row "  CPU ms per frame" autoplay.cpu_ms_per_frame
    row "  VmRSS after play, MB" autoplay.vmrss_kb mb
    row "    of it Mesa/LLVM libraries, MB" autoplay.driver_rss_kb mb
    row "  VmHWM after play, MB" autoplay.vmhwm_kb mb
    row "  threads" autoplay.threads
    row "arrow keys every 150 ms: CPU %" keys.cpu_pct
    row "  frames drawn in 10 s" keys.frames
    row "  frames per second" keys.fps
    row "  CPU ms per frame" keys.cpu_ms_per_frame
    row "  VmRSS after play, MB" keys.vmrss_kb mb
    row "    of it Mesa/LLVM libraries, MB" keys.driver_rss_kb mb
    row "  VmHWM after play, MB" keys.vmhwm_kb mb
    echo
    for s in ours ours_lp1 g2048; do printf 'launch runs, ms, %-9s %s\n' "$s:" "$(cell "$s.launch.runs_ms")"; done
    echo
    echo "design targets (ours)                       default   LP=1   1080x1920"
    printf '  %-40s%8s%7s%10s\n' "window shown within 500 ms" "$(under ours.launch.median_ms 500)" \
        "$(under ours_lp1.launch.median_ms 500)" -
    printf '  %-40s%8s%7s%10s\n' "full 5x5 board frame under 4 ms CPU" "$(under ours.autoplay.cpu_ms_per_frame 4)" \
        "$(under ours_lp1.autoplay.cpu_ms_per_frame 4)" "$(under ours_large.autoplay.cpu_ms_per_frame 4)"
    printf '  %-40s%8s%7s%10s\n' "idle under 1 % of a core" "$(under ours.idle.cpu_pct 1)" "$(under ours_lp1.idle.cpu_pct 1)" -
    pss_limit=$(awk -v g="$(fig g2048.idle.pss_kb)" 'BEGIN {if (g > 0) printf "%d", g * 0.7}')
    printf '  %-40s%8s%7s%10s\n' "idle PSS under 0.7 x gnome-2048's" "$(under ours.idle.pss_kb "${pss_limit:-0}")" \
        "$(under ours_lp1.idle.pss_kb "${pss_limit:-0}")" -
    awk -v o="$(fig ours.idle.pss_kb)" -v g="$(fig g2048.idle.pss_kb)" \
        'BEGIN {if (o > 0 && g > 0) printf "  idle PSS, ours / gnome-2048: %.2f\n", o / g}'
    printf '  %-40s%8s%7s%10s\n' "RSS under 120 MB (VmRSS after play)" "$(under ours.autoplay.vmrss_kb $((120 * MB)))" \
        "$(under ours_lp1.autoplay.vmrss_kb $((120 * MB)))" "$(under ours_large.autoplay.vmrss_kb $((120 * MB)))"
    printf '  %-40s%8s%7s%10s\n' "peak under 120 MB (VmHWM after play)" "$(under ours.autoplay.vmhwm_kb $((120 * MB)))" \
        "$(under ours_lp1.autoplay.vmhwm_kb $((120 * MB)))" "$(under ours_large.autoplay.vmhwm_kb $((120 * MB)))"
    [[ -d $SHOTS ]] && echo "screenshots at the end of each play: $SHOTS"
}

json_value() {
    local v=$1
    if [[ -z $v ]]; then echo null
    elif [[ $v =~ ^-?[0-9]+(\.[0-9]+)?$ ]]; then echo "$v"
    elif [[ $v =~ ^[0-9,]+$ ]]; then echo "[$v]"
    else printf '"%s"' "$v"
    fi
}

# One subject's figures as a JSON object, "group.metric" keys nested under their group.
subject_json() {
    local s=$1 key group= first_group=1 first=1 metric
    printf '{"label": "%s"' "${LABEL[$s]}"
    for key in $(printf '%s\n' "${!R[@]}" | grep "^$s\." | sort); do
        key=${key#"$s."}
        if [[ ${key%%.*} != "$group" ]]; then
            [[ -n $group ]] && printf '}'
            group=${key%%.*}
            printf ',\n    "%s": {' "$group"
            first=1
        fi
        metric=${key#*.}
        ((first)) || printf ', '
        first=0
        printf '"%s": %s' "$metric" "$(json_value "${R[$s.$key]}")"
    done
    [[ -n $group ]] && printf '}'
    printf '}'
}

write_json() {
    mkdir -p "$(dirname "$OUT")"
    {
        printf '{\n  "display": "Xvfb 1080x1920x24", "cores": %s, "clock_ticks_per_second": %s,\n' "$(nproc)" "$CLK_TCK"
        printf '  "game": "%s",\n' "$GAME"
        printf '  "targets": {"launch_ms": 500, "cpu_ms_per_frame": 4, "idle_cpu_pct": 1, "rss_kb": %s},\n' $((120 * MB))
        local s sep=
        for s in "${COLS[@]}"; do
            printf '%s  "%s": ' "$sep" "$s"
            subject_json "$s"
            sep=$',\n'
        done
        printf '\n}\n'
    } >"$OUT"
    echo "figures written to $OUT"
}

write_json
