#pragma once

// InstallFontSubstitutes: look-alikes for the window's fonts.

// The window's fonts are not on every desktop: name free look-alikes that
// carry Cyrillic, so the layout keeps its proportions.
void InstallFontSubstitutes();
