#!/usr/bin/env bash
# Starts a daemon again when it dies, as systemd's Restart=always does on real hosts, until
# its stop file exists. Used for every daemon of the lab.
stop_file=$1
shift
while [[ ! -e $stop_file ]]; do
  "$@"
  sleep 1
done
