#!/usr/bin/env bash
# The layering check against small trees: each include it must refuse, each
# it must let through.
set -uo pipefail

Check="$(cd "$(dirname "$0")" && pwd)/check.sh"
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
Failures=0

# Expect VERDICT ROOM/FILE INCLUDE [FOLDER]: a tree of one source with one
# include (of "INCLUDE", or of <...> as given), and FOLDER made in it too.
Expect() {
    local Verdict=$1 Source=$2 Header=$3 Folder=${4:-}
    local Tree="$Work/src" Directive="#include \"$Header\""
    [[ $Header == '<'* ]] && Directive="#include $Header"
    rm -rf "$Tree"
    mkdir -p "$Tree/$(dirname "$Source")" ${Folder:+"$Tree/$Folder"}
    printf '%s\n' "$Directive" >"$Tree/$Source"
    local Output Status
    Output=$("$Check" "$Tree" 2>&1)
    Status=$?
    if [[ $Verdict == refused ]]; then
        if [[ $Status -ne 1 || $Output != *"$Tree/$Source:1: $Directive"* ]]; then
            echo "FAIL: $Source including $Header should be refused by name (status $Status): $Output"
            Failures=$((Failures + 1))
        fi
    elif [[ $Status -ne 0 ]]; then
        echo "FAIL: $Source including $Header should pass (status $Status): $Output"
        Failures=$((Failures + 1))
    fi
}

Expect refused download/Steps.cpp search/HTTPPlus.h
Expect refused download/Steps.cpp messages/FailureText.h
Expect refused search/Store.cpp download/SafeDownload.h
Expect refused net/HTTPSend.cpp search/JournalSearch.h
Expect refused text/Win1251.cpp download/FileNames.h
Expect refused messages/FailureText.h app/MainUnit.h
Expect refused app/MainUnit.cpp cli/GetCommand.h
Expect refused cli/GetCommand.cpp app/AppPlus.h
Expect refused platform/Files.cpp search/TrackEntry.h
# The floor: platform and text include nothing of ours, net only platform.
Expect refused platform/FilesPosix.cpp net/HTTPSend.h
Expect refused platform/FilesPosix.cpp text/Win1251.h
Expect refused text/Win1251.cpp net/TextPlus.h
Expect refused text/Utf8Cut.cpp platform/Paths.h
Expect refused net/Address.cpp text/Win1251.h
Expect passed net/Address.cpp platform/Sockets.h
# A header platform keeps for its own files.
Expect refused download/TempFile.cpp platform/WindowsPaths.h
Expect refused net/Address.cpp platform/WindowsPaths.h
Expect passed platform/FilesWindows.cpp platform/WindowsPaths.h
Expect refused download/Steps.cpp core/Thing.h core
Expect passed download/Steps.cpp net/HTTPPlus.h
Expect passed download/Steps.cpp text/Utf8Cut.h
Expect passed messages/FailureText.h download/SafeDownload.h
Expect passed messages/FailureText.h search/JournalSearch.h
Expect passed cli/GetCommand.cpp messages/FailureText.h
Expect passed app/MainUnit.cpp search/JournalSearch.h
# Qt below the window, and in the window.
Expect refused messages/WindowText.cpp '<QString>'
Expect passed app/MainUnit.cpp '<QString>'
# A folder outside src/ is no room.
Expect passed net/HTTPSend.cpp curl/curl.h
# libcurl above the client, and in it.
Expect refused download/DownloadTypes.h '<curl/curl.h>'
Expect passed net/HTTPSend.cpp '<curl/curl.h>'

# A room the table does not know is named, not let through.
rm -rf "$Work/src" && mkdir -p "$Work/src/core"
printf '#include "net/HTTPSend.h"\n' >"$Work/src/core/Thing.cpp"
if "$Check" "$Work/src" >/dev/null 2>&1; then
    echo "FAIL: a room outside the table passed"
    Failures=$((Failures + 1))
fi

# Only lines that are includes count.
rm -rf "$Work/src" && mkdir -p "$Work/src/download" "$Work/src/search"
printf '// #include "search/HTTPPlus.h" is gone\nconst char *A = "search/x.h";\n' \
    >"$Work/src/download/Steps.cpp"
printf '  #  include "search/HTTPPlus.h"\n' >"$Work/src/download/Spaced.h"
Output=$("$Check" "$Work/src" 2>&1)
if [[ $? -ne 1 || $Output != *"Spaced.h:1:"* || $Output == *"Steps.cpp"* ]]; then
    echo "FAIL: includes were not told from other lines: $Output"
    Failures=$((Failures + 1))
fi

[[ $Failures -eq 0 ]] && echo "layering check: all cases hold"
exit $((Failures > 0))
