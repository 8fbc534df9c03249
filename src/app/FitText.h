#pragma once

// Service text made safe to lay out: bounded in characters, shortened with
// "…", fitted to a label's width, and wrapped for a tooltip.

#include <QString>

#include <string_view>

class QLabel;

// The most characters any label, tooltip or box of the window lays out from
// one service field; what is longer is cut there, with "…".
constexpr int LabelTextLimit = 300;
constexpr int TipTextLimit = 1000;
constexpr int BoxTextLimit = 300;
// The most characters of a whole report the window's boxes show.
constexpr int ReportTextLimit = 4000;

// Text cut to at most Limit characters as a reader sees them (a letter keeps
// its accents), with "…" in place of what was cut.
QString ShortText(const QString &Text, int Limit);

// Service bytes (Windows-1251, one byte a character) decoded and cut as
// ShortText cuts them; only the start of a huge field is decoded. Shortened,
// when given, tells whether anything was cut.
QString ShortServiceText(std::string_view Bytes, int Limit, bool *Shortened = nullptr);
// The same for text already decoded (UTF-8): only the start of a huge field
// is made a QString.
QString ShortUtf8Text(std::string_view Utf8, int Limit, bool *Shortened = nullptr);

// Sets Label's text to Text, shortened with "…" to Room pixels, and sizes the
// label to it. True when what the label shows is not all of Whole (Text may
// itself be a shortened Whole).
bool FitLabel(QLabel &Label, const QString &Text, int Room, bool Shortened);

// Text broken into lines of at most Width characters, at spaces where it can
// be, so a tooltip of a long title stays narrow.
QString WrappedText(const QString &Text, int Width);
