#pragma once

// The window's own sentences (UTF-8); the window makes its QString of them.

#include <string>

// The info view's text before the first search, naming the service's host.
// The program's name: the title of every box of its own, the tray's tooltip.
const char *ProgramName();

std::string StartupText(const std::string &Host);

// "3 из 12": the track shown and the playlist's count.
std::string TrackPositionText(int N, int Count);

// The question before closing while downloads run.
const char *CloseQuestionText();

// The save dialog's filter.
const char *SaveFilterText();

// A download's thread did not start: «Не удалось начать загрузку файла «path»».
std::string StartFailureText(const std::string &Path);

// A link the program does not open: one that does not parse (Malformed), or
// one of another scheme than http and https.
std::string AddressRefusedText(const std::string &Address, bool Malformed);

// No program of the system takes addresses of Scheme.
std::string NoProgramForText(const std::string &Scheme);

// The track shown has no file address that can be downloaded or opened:
// Address is what its line holds (already shortened for a box), possibly
// empty. One text for both actions.
std::string NoFileAddressText(const std::string &Address);

// A pasted or typed address longer than the field takes (Limit characters)
// was not put in the field.
std::string AddressTooLongText(int Limit);

// The error report of an error that carries no text.
const char *UnknownErrorText();
