#pragma once

// InstallAccessibility: what screen readers are told of the windows.

// Beyond Qt's defaults: the two windows by their roles, the labels that act
// as links as links that can be pressed, and no word of the pictures that
// only decorate. Call before the first window is made.
void InstallAccessibility();
