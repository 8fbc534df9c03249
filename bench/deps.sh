#!/usr/bin/env bash
# Installs what the benchmarks need beyond the build: nginx plays the
# service, curl and wget are the peers, GNU time measures them by hand.
# As root it runs apt-get; otherwise it prints the one line to run.
set -euo pipefail

# The package would start the system's own nginx on port 80; the benchmarks
# start theirs with a config of their own, so nothing is started here.
policy=/usr/sbin/policy-rc.d
made_policy=
if [ "$(id -u)" -eq 0 ] && [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' > "$policy"
  chmod 755 "$policy"
  made_policy=1
fi
trap 'if [ -n "$made_policy" ]; then rm -f "$policy"; fi' EXIT
"$(dirname "$0")/../tools/deps.sh" --only nginx curl wget time python3
