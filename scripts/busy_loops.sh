# Sourced by the scripts that run on a busy machine: start_busy_loops N
# starts N busy loops, which end with the script, however it ends.
busy_loops=()
stop_busy_loops() {
    for pid in "${busy_loops[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${busy_loops[@]}"; do wait "$pid" 2>/dev/null || true; done
}
start_busy_loops() {
    trap stop_busy_loops EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    local i
    for ((i = 0; i < $1; i++)); do
        yes > /dev/null &
        busy_loops+=("$!")
    done
}
