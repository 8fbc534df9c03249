#!/usr/bin/env bash
# Fetches Debian's source packages of the given installed binary packages,
# the very versions installed, from the machine's own Debian mirrors, and
# unpacks them with Debian's patches applied.
#   tools/windows/fetch-sources.sh DIR BINARY-PACKAGE...
# The deb-src entries, the package lists and apt's cache live under DIR/apt;
# /etc/apt and /var/lib/apt/lists are left as they were, and this checks it.
set -euo pipefail

dir=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
apt_dir="$dir/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

state() {
  # Names, modes and contents: a new empty file counts as a change too. Not
  # root, some files cannot be read; the rest are compared.
  { find /etc/apt /var/lib/apt/lists -xdev -printf '%p %y %m %s\n' 2>/dev/null || true; } |
    LC_ALL=C sort
  { find /etc/apt /var/lib/apt/lists -xdev -type f -readable -print0 2>/dev/null || true; } |
    LC_ALL=C sort -z | { xargs -0 -r sha256sum 2>/dev/null || true; }
}
before=$(state | sha256sum)

python3 "$here/debian-src-list.py" /etc/apt > "$apt_dir/debian-src.sources"
apt_opts=(
  -o Dir::Etc::SourceList="$apt_dir/debian-src.sources"
  -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache"
)
# As root apt downloads as _apt, which cannot enter a private cache folder.
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)

apt-get "${apt_opts[@]}" -qq update

cd "$dir"
for binary in "$@"; do
  src=$(dpkg-query -W -f='${source:Package}' "$binary")
  ver=$(dpkg-query -W -f='${source:Version}' "$binary")
  echo "source $src $ver (of the installed $binary)"
  # Only the download is apt's, which checks the files against the signed
  # Sources index; dpkg-source unpacks and applies the 3.0 (quilt) patches.
  apt-get "${apt_opts[@]}" -qq source --download-only "$src=$ver" >/dev/null
  upstream=${ver#*:}
  upstream=${upstream%-*}
  rm -rf "$src-$upstream"
  dsc=$(ls "${src}_${ver#*:}.dsc")
  dpkg-source --no-check -x "$dsc" "$src-$upstream" >/dev/null
  echo "$src $ver $dir/$src-$upstream" >> "$dir/sources.txt"
done

after=$(state | sha256sum)
if [ "$before" != "$after" ]; then
  echo "fetch-sources: /etc/apt or /var/lib/apt/lists changed while fetching" \
       "(another apt run at the same time?)" >&2
  exit 1
fi
echo "apt state unchanged: /etc/apt and /var/lib/apt/lists (sha256 ${before%% *})"
