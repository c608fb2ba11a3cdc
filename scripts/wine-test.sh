#!/bin/sh
# Runs a test program built for Windows under Wine, for ctest (the emulator scripts/windows.sh
# configures). The program's output goes through a file and is handed on once it has ended:
# Wine's own processes started along with it (the services of the session its start begins,
# the console host of a console program) inherit its output and may outlive it, and ctest,
# reading a pipe, would wait for them until its timeout. A Qt test writes its results into a
# file of its own as well: Wine's console drops what a Windows program writes to a pipe.
out=$(mktemp) || exit 1
results=$(mktemp --suffix=.txt) || exit 1
trap 'rm -f "$out" "$results"' EXIT
case "$(basename "$1")" in
tst_*.exe) set -- "$@" -o "Z:$(printf '%s' "$results" | tr / '\\'),txt" ;;
esac
/usr/lib/wine/wine64 "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out" "$results"
exit $rc
