# Probes for the window benchmark (sourced by run.sh): start and stop programs under the
# virtual display, wait for their windows, read CPU ticks and memory from /proc, send keys.

CLK_TCK=$(getconf CLK_TCK)
declare -A STARTED  # pids still ours to stop; a pid leaves once reaped, so it is never reused

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Starts "$@" in the background with stdout to $1's file; sets LAUNCH_PID and LAUNCH_MS.
# Usage: launch OUTFILE ENV_ASSIGNMENTS... -- PROGRAM ARGS...
launch() {
    local out=$1; shift
    local envs=()
    while [[ $1 != -- ]]; do envs+=("$1"); shift; done
    shift
    LAUNCH_MS=$(now_ms)
    env DISPLAY="$DISPLAY" "${envs[@]}" "$@" >"$out" 2>"$out.err" </dev/null &
    LAUNCH_PID=$!
    STARTED[$LAUNCH_PID]=1
}

# SIGTERM, then SIGKILL after 3 s; waits so the next run starts on a quiet display.
stop_pid() {
    local pid=$1 i
    [[ -n ${STARTED[$pid]:-} ]] || return 0
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 300; i++)); do
        [[ $(ps -o stat= -p "$pid" 2>/dev/null) == Z* || -z $(ps -o pid= -p "$pid" 2>/dev/null) ]] && break
        sleep 0.01
    done
    kill -KILL "$pid" 2>/dev/null || true  # usually already ended
    wait "$pid" 2>/dev/null || true
    unset "STARTED[$pid]"
    return 0
}

# Waits for a started process that ends by itself, then forgets it.
reap_pid() {
    wait "$1" 2>/dev/null || true
    unset "STARTED[$1]"
    return 0
}

stop_all_started() {
    local pid
    for pid in "${!STARTED[@]}"; do stop_pid "$pid"; done
}

# Polls xdotool every 10 ms until a visible window matches; prints its id, or fails after
# TIMEOUT_MS. Usage: wait_window TIMEOUT_MS PID xdotool-search-args...
wait_window() {
    local timeout_ms=$1 pid=$2; shift 2
    local deadline=$(( $(now_ms) + timeout_ms )) wid
    while (( $(now_ms) < deadline )); do
        wid=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1) || true  # exits 1 on no match
        if [[ -n $wid ]]; then echo "$wid"; return 0; fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.01
    done
    return 1
}

# utime + stime of the whole process (all threads), in clock ticks; nothing once it is gone.
cpu_ticks() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }  # the command name may hold spaces; fields restart after it
    local fields
    read -ra fields <<<"$stat"
    echo $(( fields[11] + fields[12] ))  # fields 14 and 15 of stat(5)
}

# Prints "VmRSS VmHWM" in kB.
memory_kb() {
    awk '/^VmRSS:/ {rss = $2} /^VmHWM:/ {hwm = $2} END {print rss, hwm}' "/proc/$1/status" 2>/dev/null || true
}

# Proportional set size in kB: resident pages, each shared one divided among its users.
pss_kb() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup" 2>/dev/null || true; }

# Resident kB of the GL driver's own libraries (Mesa, LLVM): what any GL program pays here.
driver_rss_kb() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / {driver = ($6 ~ /libLLVM|\/dri\/|libgallium|libglapi|libGLX_mesa|libEGL_mesa/)}
         /^Rss:/ && driver {sum += $2}
         END {print sum + 0}' "/proc/$1/smaps" 2>/dev/null || true
}

thread_count() { awk '/^Threads:/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }

# Percent of one core for a tick delta over a wall time in ms.
cpu_percent() { awk -v t="$1" -v hz="$CLK_TCK" -v ms="$2" 'BEGIN {printf "%.2f", 100 * t / hz / (ms / 1000)}'; }

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Sends KEYS in turn to the focused window, one every 150 ms for about SECONDS, in the
# background; sets KEYS_PID. xdotool splits --delay between press and release, so one key
# takes the whole 150 ms.
press_keys_for() {
    local seconds=$1; shift
    local count=$(( seconds * 1000 / 150 )) sequence=() i
    for ((i = 0; i < count; i++)); do sequence+=("${@:i % $# + 1:1}"); done
    xdotool key --delay 150 "${sequence[@]}" &
    KEYS_PID=$!
    STARTED[$KEYS_PID]=1
}

# A field of the JSON line that --stats prints at exit.
stats_field() { sed -n "s/.*\"$2\": *\([0-9.]*\).*/\1/p" "$1" | tail -n1; }
