#!/usr/bin/env bash
# The Wine runner against a stand-in Wine: the stand-in's first call leaves a
# long-lived background child holding its standard streams, as the real
# server and services do. A run must end as soon as the executable ends, pass
# its output and exit status through, and --stop must end what lingers.
set -uo pipefail
runner=$1
work=$(mktemp -d)
trap 'pkill -f "$work/" 2>/dev/null; rm -rf "$work"' EXIT
passed=0
failures=0
check() { # description, then a command that must succeed
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
    passed=$((passed + 1))
  else     echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

bin=$work/bin
tree=$work/tree
mkdir -p "$bin" "$tree/tests"
touch "$tree/CMakeCache.txt" "$tree/tests/probe.exe"
# The lingering child is a copy of sleep under a path of this test, so that
# the test can find and end exactly its own processes.
cp "$(command -v sleep)" "$bin/linger"

# The stand-in behaves as Wine does where it matters here: the first program
# run on a persistent server leaves the services behind, holding that
# program's standard streams until the server is stopped. (Without a
# persistent server they end a few seconds after the program: not modelled.)
cat >"$bin/wine" <<STANDIN
#!/usr/bin/env bash
echo "wine \$*" >>"$work/calls"
if [ "\$1" = wineboot ] && [ "\$2" = -i ]; then
  [ "\${STANDIN_BOOT_FAILS:-0}" = 0 ] || exit 1
  exit 0
fi
if [ -e "$work/persistent" ] && [ ! -e "$work/services" ]; then
  touch "$work/services"
  "$bin/linger" 300 &
fi
case \$1 in
  *.exe) echo "out: \$*"; echo "err: \$*" >&2; exit 3 ;;
esac
exit 0
STANDIN
cat >"$bin/wineserver" <<STANDIN
#!/usr/bin/env bash
echo "wineserver \$*" >>"$work/calls"
case \$1 in
  -k) pkill -f "$bin/linger"; rm -f "$work/services" "$work/persistent" ;;
  -p*) touch "$work/persistent"; "$bin/linger" 300 & ;;
esac
exit 0
STANDIN
# As Debian's wineboot: a loader of the program of that name.
printf '#!/bin/sh\nexec wine wineboot "$@"\n' >"$bin/wineboot"
chmod +x "$bin/wine" "$bin/wineserver" "$bin/wineboot"
lingering() { pgrep -f "$bin/linger" >/dev/null; }
not_lingering() { ! lingering; }
export PATH=$bin:$PATH
export WINE_RUN_EMULATOR_ENTRY=$work/no-emulator

# A run read through a pipe, as CTest reads it: the pipe must close when the
# executable ends, not when the lingering children do. The time limit only
# detects a hang (the children live 300 s).
timeout 30 bash -c "'$runner' '$tree/tests/probe.exe' a b 2>'$work/err' | cat >'$work/out'; exit \${PIPESTATUS[0]}"
status=$?
check "the run returns when the executable ends (status $status, 124 is a hang)" [ "$status" -ne 124 ]
check "the executable's exit status is passed on (got $status)" [ "$status" -eq 3 ]
check "standard output is passed on: $(cat "$work/out")" grep -qx "out: $tree/tests/probe.exe a b" "$work/out"
check "standard error is passed on: $(cat "$work/err")" grep -qx "err: $tree/tests/probe.exe a b" "$work/err"
check "the prefix was created once in the tree" [ -f "$tree/wine-prefix/.ready" ]
check "the services linger, as they do under a real server" lingering

timeout 30 bash -c "'$runner' '$tree/tests/probe.exe' 2>&1 | cat >/dev/null"
check "a second run reuses the prefix" [ "$(grep -c 'wineboot -i' "$work/calls")" -eq 1 ]

timeout 30 "$runner" --stop "$tree"
check "--stop ends what lingers" not_lingering

# A prefix that cannot be created is marked once and every run is skipped.
rm -rf "$tree/wine-prefix"
STANDIN_BOOT_FAILS=1 timeout 30 bash -c "'$runner' '$tree/tests/probe.exe' 2>'$work/err' | cat >/dev/null; exit \${PIPESTATUS[0]}"
status=$?
check "a prefix that cannot boot skips the run (status $status)" [ "$status" -eq 77 ]
check "the reason is printed" grep -q "prefix creation failed" "$work/err"
check "the prefix is marked unusable" [ -f "$tree/wine-prefix/.unusable" ]
"$runner" --stop "$tree"

# Where i386 programs run through the emulator, nothing is started at all.
echo enabled >"$work/emulated"
: >"$work/calls"
WINE_RUN_EMULATOR_ENTRY=$work/emulated timeout 30 bash -c "'$runner' '$tree/tests/probe.exe' 2>/dev/null | cat >/dev/null; exit \${PIPESTATUS[0]}"
status=$?
check "an emulated machine skips the run (status $status)" [ "$status" -eq 77 ]
check "an emulated machine starts no Wine" [ ! -s "$work/calls" ]

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
