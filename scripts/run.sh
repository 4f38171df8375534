#!/usr/bin/env bash
# make run: starts the launcher with its demo world.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/bin/tavrin-serve "$@"
