// The event loop's side of the download tests, for the thread's: built with
// the window only, where Qt is.
#include "DownloadTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

#include <functional>

bool WaitFor(const std::function<bool()> &Done, std::chrono::milliseconds Limit)
{
    QDeadlineTimer Deadline(Limit);
    while (!Done() && !Deadline.hasExpired())
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return Done();
}
