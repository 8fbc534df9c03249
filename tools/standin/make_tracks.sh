#!/usr/bin/env bash
# Makes the stand-in service's MP3 files: a sine tone per track, encoded by lame
# at a low bitrate so that the committed files stay small, then tagged as
# tag_tracks.py says. Needs python3 and lame.
# Track 12 gets no file on purpose: the service answers 404 for it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/tracks}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v lame >/dev/null || { echo "lame is missing: apt-get install lame" >&2; exit 1; }
mkdir -p "$out"

# number  frequency(Hz)  seconds; 05 is the long one that the service throttles,
# 13 belongs to the one-track diary.
python3 - "$work" <<'EOF'
import math, struct, sys, wave

TRACKS = [
    ("01", 261.63, 1.5), ("02", 293.66, 1.5), ("03", 329.63, 1.5),
    ("04", 349.23, 1.5), ("05", 220.00, 5.0), ("06", 392.00, 1.5),
    ("07", 440.00, 1.5), ("08", 493.88, 1.5), ("09", 523.25, 1.5),
    ("10", 587.33, 1.5), ("11", 659.25, 1.5), ("13", 783.99, 2.0),
]
RATE = 22050
FADE = int(RATE * 0.05)  # soft edges, no clicks

for Number, Frequency, Seconds in TRACKS:
    Count = int(RATE * Seconds)
    Frames = bytearray()
    for I in range(Count):
        Gain = min(1.0, I / FADE, (Count - 1 - I) / FADE)
        Sample = 0.4 * Gain * math.sin(2 * math.pi * Frequency * I / RATE)
        Frames += struct.pack("<h", int(Sample * 32767))
    with wave.open(f"{sys.argv[1]}/{Number}.wav", "wb") as File:
        File.setnchannels(1)
        File.setsampwidth(2)
        File.setframerate(RATE)
        File.writeframes(bytes(Frames))
EOF

for wav in "$work"/*.wav; do
    name=$(basename "$wav" .wav)
    lame --quiet --noreplaygain -m m -b 32 --tt "Orvella demo $name" --ta "Orvella" \
        "$wav" "$out/$name.mp3"
done
# The tags of old files: Windows-1251 marked Latin-1 on some, none on the others.
python3 "$here/tag_tracks.py" "$out"
ls -l "$out"
