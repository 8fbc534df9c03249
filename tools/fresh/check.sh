#!/usr/bin/env bash
# make fresh-check: the README's Quick start on a fresh Debian 12 machine.
# Bootstraps a minimal root (debootstrap --variant=minbase) from the Debian
# mirror this machine's apt already uses, installs only git and make in it,
# clones this repository's HEAD into it and runs `make test-nowindow` there
# (and checks that it installed no Qt package), then `make test`, then
# `make run` without a display for a few seconds. The root lives in its own
# folder and goes at the end; whatever it mounted is unmounted first, even
# when a step fails. Needs root (debootstrap, chroot, mount).
#   tools/fresh/check.sh [FOLDER]     default: build-fresh in the checkout
# FRESH_SUITE (bookworm) and FRESH_JOBS (all cores) may be set.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$here/build-fresh}
suite=${FRESH_SUITE:-bookworm}
jobs=${FRESH_JOBS:-$(nproc)}

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: needs root (debootstrap, chroot and mount)" >&2
  exit 1
fi
"$here/tools/deps.sh" --only debootstrap git

# The Debian entries of this machine's apt configuration, one line each:
# "URI SUITE [SUITE...]" for main, updates and security alike. Both the
# one-line and the deb822 forms are read; nothing in /etc/apt is changed.
debian_entries() {
  python3 - "$suite" <<'EOF'
import glob, os, sys
suite = sys.argv[1]
entries = []
def keep(uri, suites, comps):
    if "main" in comps and any(s.split("-")[0] == suite for s in suites):
        entries.append((uri.rstrip("/"), [s for s in suites if s.split("-")[0] == suite]))
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    if not os.path.exists(path):
        continue
    for line in open(path, encoding="utf-8", errors="replace"):
        words = line.split("#", 1)[0].split()
        if len(words) >= 4 and words[0] == "deb":
            if words[1].startswith("["):
                while words and not words[1].endswith("]"):
                    words.pop(1)
                words.pop(1)
            keep(words[1], [words[2]], words[3:])
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    stanza = {}
    for line in list(open(path, encoding="utf-8", errors="replace")) + [""]:
        if line.startswith("#"):
            continue
        if not line.strip():
            if "deb" in stanza.get("types", "").split() and stanza.get("enabled", "yes") != "no":
                for uri in stanza.get("uris", "").split():
                    keep(uri, stanza.get("suites", "").split(), stanza.get("components", "").split())
            stanza = {}
            continue
        if ":" in line and not line[0].isspace():
            key, value = line.split(":", 1)
            stanza[key.strip().lower()] = value.strip()
for uri, suites in entries:
    print(uri, " ".join(suites))
EOF
}

mapfile -t entries < <(debian_entries)
mirror=
for entry in "${entries[@]}"; do
  read -r uri suites <<<"$entry"
  for s in $suites; do
    if [ "$s" = "$suite" ]; then mirror=$uri; fi
  done
done
if [ -z "$mirror" ]; then
  echo "fresh-check: this machine's apt names no Debian mirror for $suite" >&2
  exit 1
fi

root="$work/root"
mounted=()
cleanup() {
  local status=$?
  # Innermost first; a busy mount is detached lazily so that nothing under
  # the root stays reachable when it is removed.
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
  if awk '{print $2}' /proc/self/mounts | grep -q "^$root\(/\|$\)"; then
    echo "fresh-check: something is still mounted under $root; leaving it in place" >&2
    status=1
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_in() { # mount_in TARGET ARGS...
  local target=$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

rm -rf --one-file-system "$work"
mkdir -p "$work"
start=$(date +%s)
echo "fresh-check: bootstrapping Debian $suite from $mirror"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -20 "$work/debootstrap.log" >&2
  exit 1
}

# The root's apt reads the same Debian entries as this machine's, updates
# and security included, so it sees the newest packages this machine could.
: >"$root/etc/apt/sources.list"
for entry in "${entries[@]}"; do
  read -r uri suites <<<"$entry"
  for s in $suites; do
    echo "deb $uri $s main" >>"$root/etc/apt/sources.list"
  done
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
for conf in /etc/apt/apt.conf.d/*; do
  grep -qi 'proxy' "$conf" 2>/dev/null && cp "$conf" "$root/etc/apt/apt.conf.d/"
done

mount_in "$root/proc" -t proc proc
mount_in "$root/sys" -t sysfs sysfs
mount_in "$root/dev" --bind /dev
mount_in "$root/dev/pts" --bind /dev/pts
mount_in "$root/dev/shm" -t tmpfs -o mode=1777 tmpfs
mount_in "$root/tmp" -t tmpfs -o mode=1777 tmpfs
mount_in "$root/mnt/source" --bind -o ro "$here"

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "$1"
}

echo "fresh-check: installing git and make"
in_root 'apt-get update -qq && apt-get install -y -qq --no-install-recommends git make ca-certificates >/dev/null'
in_root "git config --global --add safe.directory '*' && git clone -q /mnt/source /root/orvella"
# The core and the terminal program first, while no Qt package is there.
echo "fresh-check: make test-nowindow, without Qt"
in_root "cd /root/orvella && make test-nowindow JOBS=$jobs"
if in_root "{ dpkg-query -W -f='\${Package} \${Status}\n' 'libqt6*' 'qt6-*' 2>/dev/null || true; } | grep ' installed\$'"; then
  echo "fresh-check: the build without the window installed Qt" >&2
  exit 1
fi
echo "fresh-check: make test"
in_root "cd /root/orvella && make test JOBS=$jobs"
# make run: no display here, so the window starts under Xvfb; still running
# after some seconds means it started. It is then stopped.
echo "fresh-check: make run without a display"
set +e
in_root "cd /root/orvella && timeout -s INT 20 make run JOBS=$jobs" >"$work/run.log" 2>&1
run_status=$?
set -e
cat "$work/run.log"
if [ "$run_status" -ne 124 ] || ! grep -q '^stand-in service on' "$work/run.log" ||
  ! grep -q 'No display here' "$work/run.log"; then
  echo "fresh-check: make run did not keep the window running (status $run_status)" >&2
  exit 1
fi
echo "fresh-check: passed in $(($(date +%s) - start)) s"
