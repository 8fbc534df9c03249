// The output target: what goes out stays out.

#include "download/OutputTarget.h"

TDownloadFailure TOutputTarget::Open(int &Error)
{
    Error = 0;
    return TDownloadFailure::None;
}

// An output is the user's, a pipe or a terminal as often as a file: it is not synced.
int TOutputTarget::Sync(std::int64_t Written, std::int64_t &Size)
{
    Size = Written;
    return 0;
}
