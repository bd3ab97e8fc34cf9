#!/usr/bin/env bash
# Runs the test executables whole, each as one process, four at a time (as
# the whole.executables test does), while twice as many busy loops as there
# are cores keep every core busy: the tests' bounds and waits must hold on a
# loaded machine. Builds first, as test.sh does. An argument is an extended
# regular expression: only the executables whose name matches it run
# (`bash scripts/busy_tests.sh 'printing|app'`). Says passed or FAILED for
# each, and exits non-zero when one failed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
list=build/tests/whole_executables.txt
pattern=${1:-.}

chosen=()
while IFS= read -r line; do
    [ -n "$line" ] || continue
    name=$(basename "${line#*|}")
    if [[ $name =~ $pattern ]]; then chosen+=("$line"); fi
done < "$list"
if [ "${#chosen[@]}" -eq 0 ]; then
    echo "busy_tests.sh: no test executable's name matches '$pattern'" >&2
    exit 2
fi

. scripts/busy_loops.sh
count=$((2 * $(nproc)))
start_busy_loops "$count"
echo "busy_tests.sh: ${#chosen[@]} test executables under $count busy loops on $(nproc) cores"

cd build/tests
status=0
sh ../../tests/run_whole.sh "${chosen[@]}" || status=$?
echo "busy_tests.sh: load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
