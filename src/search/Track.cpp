// A playlist line as the track both programs show.

#include "search/Track.h"

#include "search/TrackEntry.h"
#include "text/Win1251.h"

TTrack TrackAt(const TPlaylistStore &Store, int Number, const std::string &ServiceBase)
{
    const TTrackEntry Entry = MakeTrackEntry(Store.Line(Number - 1), ServiceBase);
    return {Number,
            FromWin1251(Entry.Uploader),
            FromWin1251(Entry.Title),
            FromWin1251(Entry.FileAddress),
            FromWin1251(Entry.UploaderAddress),
            Entry.FileAddress};
}
