// A playlist line made into uploader, diary link, title and file address.

#include "search/TrackEntry.h"

#include "net/Address.h"
#include "search/FunctionsPlus.h"
#include "search/XMLPlus.h"

TTrackEntry MakeTrackEntry(std::string_view Line, const std::string &ServiceBase)
{
    TTrackEntry Entry;
    std::string Artist = AttributeValue(Line, "artist");
    if (Artist.size() >= 3)
        Entry.Uploader = Artist.substr(1, Artist.size() - 2);
    // One query value: "&", "#", "+" or "%" in a nick must not change the address.
    Entry.UploaderAddress =
        ServiceBase + "/showjournal.php?nick=" + EncodeComponent(Entry.Uploader);
    Entry.Title = ReplaceEvery(AttributeValue(Line, "title"), "&quot;", "\"");
    Entry.FileAddress = AttributeValue(Line, "file");
    return Entry;
}
