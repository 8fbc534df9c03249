#!/usr/bin/env bash
# Fails (exit 1) when a source in one room of src/ includes a header of a room
# above it, naming the file, the line and the include.
#
#   tools/layering/check.sh [SOURCE-FOLDER]     (src/ of this checkout unless told)
#
# Rooms, bottom up: platform and text, which include nothing of ours, and net
# on platform; then search, download and messages; then app and cli. A room
# includes its own headers and those of the rooms below it; within the middle
# level only messages sees search and download (for the outcomes it words). A
# header a room keeps for its own files (Private) no other room includes. Only
# '#include "room/..."' lines count, '#include <Q...>' outside app and
# '#include <curl/...>' outside net.
set -uo pipefail

Root=${1:-"$(dirname "$0")/../../src"}
Root=${Root%/}

declare -A May=(
    [platform]=""
    [text]=""
    [net]="platform"
    [search]="net text platform"
    [download]="net text platform"
    [messages]="net text platform search download"
    [app]="net text platform search download messages"
    [cli]="net text platform search download messages"
)

# What the Windows files of platform share: their UTF-16 names, paths and errors.
Private=(platform/WindowsPaths.h)

# Libraries one room alone includes, as '<PREFIX' ROOM NAME: Qt is the
# window's (nothing below it, nor the terminal program, includes a Qt
# header); libcurl is the client's, which the rooms above net reach through it.
Owned=("Q app Qt" "curl/ net libcurl")

if [[ ! -d $Root ]]; then
    echo "layering: no folder $Root" >&2
    exit 2
fi

Failed=0
Checked=0
while IFS= read -r -d '' File; do
    Relative=${File#"$Root"/}
    Room=${Relative%%/*}
    Checked=$((Checked + 1))
    if [[ ! -v May[$Room] ]]; then
        echo "$File: the room '$Room' is not in the layering table (tools/layering/check.sh)"
        Failed=1
        continue
    fi
    while IFS= read -r Found; do
        Line=${Found%%:*}
        Include=${Found#*:}
        Header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$Include")
        Target=${Header%%/*}
        [[ $Target == "$Room" ]] && continue
        if [[ " ${Private[*]} " == *" $Header "* ]]; then
            echo "$File:$Line: #include \"$Header\": the room '$Target' keeps it for its own files"
            Failed=1
            continue
        fi
        if [[ ! -v May[$Target] ]]; then
            # A folder of src/ the table does not know is a room all the same.
            [[ -d $Root/$Target ]] || continue
            echo "$File:$Line: #include \"$Header\": the room '$Target' is not in the layering table"
            Failed=1
        elif [[ " ${May[$Room]} " != *" $Target "* ]]; then
            echo "$File:$Line: #include \"$Header\": $Room may not include $Target"
            Failed=1
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$File")
    for Entry in "${Owned[@]}"; do
        read -r Prefix Owner Library <<<"$Entry"
        [[ $Room == "$Owner" ]] && continue
        while IFS= read -r Found; do
            echo "$File:${Found%%:*}: ${Found#*:}: only $Owner may include $Library"
            Failed=1
        done < <(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<$Prefix" "$File")
    done
done < <(find "$Root" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) -print0 | sort -z)

if [[ $Failed -ne 0 ]]; then
    exit 1
fi
echo "layering: $Checked sources, none includes a room above its own"
