#!/bin/sh
# Runs a test command on a private Xvfb display, with HOME and the XDG
# folders in a temporary folder, and tears both down afterwards. Without
# Xvfb the command runs with no display and its display tests skip.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-display-test.XXXXXX")
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
  XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/runtime" GTK_A11Y=none
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "run_with_xvfb: Xvfb is not installed; display tests are skipped"
  "$@"
  rc=$?
  rm -rf "$scratch"
  exit $rc
fi

# -displayfd: Xvfb picks a free display number itself and writes it here.
# XVFB_DISPLAY=N names the display instead: far from the low numbers every
# other X server on a shared machine starts from, which may take over a
# display whose lock file has gone.
if [ -n "${XVFB_DISPLAY:-}" ]; then
  echo "$XVFB_DISPLAY" >"$scratch/display"
  Xvfb ":$XVFB_DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
  xvfb=$!
  i=0
  while [ ! -S "/tmp/.X11-unix/X$XVFB_DISPLAY" ] && kill -0 "$xvfb" 2>/dev/null && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
  if [ ! -S "/tmp/.X11-unix/X$XVFB_DISPLAY" ]; then : >"$scratch/display"; fi
else
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb=$!
fi
i=0
while [ ! -s "$scratch/display" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
if [ ! -s "$scratch/display" ]; then
  echo "run_with_xvfb: Xvfb did not start:"; cat "$scratch/xvfb.log"
  kill "$xvfb" 2>/dev/null; rm -rf "$scratch"; exit 1
fi
export DISPLAY=":$(cat "$scratch/display")"
"$@"
rc=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$scratch"
exit $rc
