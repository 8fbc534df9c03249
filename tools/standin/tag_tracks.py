#!/usr/bin/env python3
"""Gives the stand-in's MP3 files the tags old files on the service have.

Tracks 01-06 carry ID3v2.3 text frames marked Latin-1 that hold Windows-1251
bytes (and an ID3v1 tag in the same bytes), as many players show as «Ïåñíÿ»;
the others carry no tag at all. `orvella-cli get --embed-metadata` repairs
the first and fills the others from the playlist. Run on the files lame made
or on these again: only their audio frames are kept.

    tools/standin/tag_tracks.py [FOLDER]      (tracks/ beside this script)
"""
import os
import struct
import sys

# file number: (title, artist) as the old tag holds them
TAGGED = {
    "01": ("Утренний туман", "Снегирь"),
    "02": ("Песня о ветре", "Лиса Алиса"),
    "03": ("Вальс «Осенний сон»", "Маргарита"),
    "04": ("Rock & Roll на крыше", "Кот Баюн"),
    "05": ("Долгая дорога", "Снегирь"),
    "06": ("Колыбельная", "Ёжик в тумане"),
}
ALBUM = "Демо Orvella"


def audio_of(data):
    if data[:3] == b"ID3":
        size = 0
        for byte in data[6:10]:
            size = (size << 7) | (byte & 0x7F)
        data = data[10 + size:]
    if len(data) >= 128 and data[-128:-125] == b"TAG":
        data = data[:-128]
    return data


def latin1_frame(frame_id, text):
    body = b"\x00" + text.encode("cp1251")
    return frame_id.encode() + struct.pack(">I", len(body)) + b"\x00\x00" + body


def id3v23(title, artist):
    frames = latin1_frame("TIT2", title) + latin1_frame("TPE1", artist) + latin1_frame("TALB", ALBUM)
    size = len(frames)
    safe = bytes(((size >> shift) & 0x7F) for shift in (21, 14, 7, 0))
    return b"ID3\x03\x00\x00" + safe + frames


def id3v1(title, artist):
    def field(text, length):
        return text.encode("cp1251")[:length].ljust(length, b"\x00")
    return b"TAG" + field(title, 30) + field(artist, 30) + field(ALBUM, 30) + b"2024" + \
        field("", 30) + b"\xff"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(
        os.path.abspath(__file__)), "tracks")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".mp3"):
            continue
        path = os.path.join(folder, name)
        with open(path, "rb") as file:
            audio = audio_of(file.read())
        number = name[:-4]
        if number in TAGGED:
            title, artist = TAGGED[number]
            audio = id3v23(title, artist) + audio + id3v1(title, artist)
        with open(path, "wb") as file:
            file.write(audio)


if __name__ == "__main__":
    main()
