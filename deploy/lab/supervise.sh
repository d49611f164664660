#!/usr/bin/env bash
# Starts a daemon again when it dies, as systemd's Restart=always does on real hosts, until
# its stop file exists. Used for every daemon of the lab. A hold file beside the stop file
# (STOP.hold, holding a time in seconds since the epoch) keeps the daemon down until then, as a
# host that stays down after a crash would.
stop_file=$1
shift
while [[ ! -e $stop_file ]]; do
  "$@"
  sleep 1
  if [[ -e $stop_file.hold ]]; then
    hold_until=$(<"$stop_file.hold")
    while [[ ! -e $stop_file ]] && (($(date +%s) < hold_until)); do sleep 0.5; done
    rm -f "$stop_file.hold"
  fi
done
