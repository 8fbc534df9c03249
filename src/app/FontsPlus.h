#pragma once

// InstallFontSubstitutes: look-alikes for the window's fonts.

// The window's fonts are not on every desktop: name free look-alikes that
// carry Cyrillic, so the layout keeps its proportions.
void InstallFontSubstitutes();

class QWidget;

// Gives Window and each control that sets a font of its own the look-alike
// its family stands for on this desktop, when the family itself is missing:
// the text is drawn the same, and Qt looks up one family where it would
// look up the missing one and then its stand-in (each lookup sorts the
// desktop's fonts for fallbacks). Call before any text is laid out.
void UseInstalledFamilies(QWidget &Window);
