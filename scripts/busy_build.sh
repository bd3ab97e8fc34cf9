#!/usr/bin/env bash
# Links every test executable again, and lists their tests as ctest does,
# while busy loops keep every core busy, eight per core or the number per
# core given (`bash scripts/busy_build.sh 16`): the build and the listing
# must hold on a loaded machine. Builds first, as test.sh does. Exits
# non-zero when an executable did not link or its tests could not be listed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
list=build/tests/whole_executables.txt

executables=()
while IFS= read -r line; do
    [ -n "$line" ] && executables+=("${line#*|}")
done < "$list"

. scripts/busy_loops.sh
count=$((${1:-8} * $(nproc)))
start_busy_loops "$count"
echo "busy_build.sh: ${#executables[@]} test executables linked again under $count busy loops on $(nproc) cores"

rm -f "${executables[@]}"
status=0
cmake --build build --parallel "$(nproc)" || status=$?
for exe in "${executables[@]}"; do
    if [ ! -x "$exe" ]; then
        echo "busy_build.sh: not linked: $exe" >&2
        status=1
    fi
done
listing=$(cd build && QT_QPA_PLATFORM=offscreen ctest -N 2>&1) || status=1
# A listing that failed or ran out of time is told as an error of CMake's.
if grep -q "CMake Error\|Error running test executable" <<< "$listing"; then
    grep -A3 "CMake Error\|Error running test executable" <<< "$listing" >&2
    status=1
fi
listed=$(sed -n 's/^Total Tests: //p' <<< "$listing")
if [ -z "$listed" ] || [ "$listed" -eq 0 ]; then
    echo "busy_build.sh: ctest listed no test" >&2
    status=1
fi
echo "busy_build.sh: ${listed:-0} tests listed; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
