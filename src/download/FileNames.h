#pragma once

// ProposedFileName: the file name proposed for a track.

#include <QString>

// The name the save dialog proposes for a track: its title with ".mp3".
// Characters that cannot stand in a file name become "_", so a title can
// never point the dialog into another folder.
QString ProposedFileName(const QString &Title);
