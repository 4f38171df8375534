#!/bin/sh
# Runs window_bench on a private Xvfb display with HOME in a temporary folder.
#   bench/window_bench.sh [RUNS]
cd "$(dirname "$0")/.." || exit 1
# A display of its own far above the usual numbers (see run_with_xvfb.sh).
if [ -z "${XVFB_DISPLAY:-}" ]; then
  XVFB_DISPLAY=$((400 + $(od -An -N2 -tu2 /dev/urandom) % 500))
  export XVFB_DISPLAY
fi
exec programs/desktop/testing/run_with_xvfb.sh build/bench/window_bench "$@"
