#!/usr/bin/env bash
# Runs a command on a virtual desktop: a virtual X server of 1600 x 1000 pixels with the openbox window
# manager, as a user's desktop has one. The command's exit status is the script's.
set -euo pipefail
if (($# == 0)); then
  echo "usage: scripts/desktop.sh COMMAND [ARGS...]" >&2
  exit 2
fi
exec xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  ready=$(mktemp -u)
  openbox --startup "touch $ready" >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 100); do [[ -e $ready ]] && break; sleep 0.05; done
  rm -f "$ready"
  status=0
  "$@" || status=$?
  kill "$wm" 2>/dev/null || true
  exit "$status"
' desktop "$@"
