// Signals and the session's end, turned into the window's closing without its question.

#include "app/EndSignals.h"

#include "app/MainUnit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include "platform/Endings.h"

namespace
{
// A quit asks every window to close; the window must not ask back.
class TQuitWatch : public QObject
{
public:
    TQuitWatch(TMainForm &Form) : QObject(&Form), FForm(Form) {}

    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == QCoreApplication::instance() && Event->type() == QEvent::Quit)
            FForm.EndWithoutQuestion();
        return false;
    }

private:
    TMainForm &FForm;
};
} // namespace

TEndSignals::TEndSignals(QObject *Parent) : QObject(Parent)
{
    // Where there is none, the session's end below is the only way.
    const int Descriptor = WatchEndingsByDescriptor();
    if (Descriptor < 0)
        return;
    FNotifier = new QSocketNotifier(Descriptor, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TEndSignals::ReadSignal);
}

TEndSignals::~TEndSignals()
{
    delete FNotifier;
    StopWatchingEndings();
}

int TEndSignals::ExitStatus() const
{
    return FSignal != 0 ? 128 + FSignal : 0;
}

void TEndSignals::ReadSignal()
{
    if (const int Signal = TakeEnding(); FSignal == 0)
        FSignal = Signal;
    if (FSignal != 0)
        emit Ended(FSignal);
}

void EndWithTheDesktop(TMainForm &Form, TEndSignals &Signals)
{
    QObject::connect(&Signals, &TEndSignals::Ended, &Form,
                     [&Form]
                     {
                         Form.EndWithoutQuestion();
                         // Also out of a box that is open: its loop ends too.
                         QCoreApplication::exit(0);
                     });
    // A logout asks first (commit data), then quits; neither waits for a question.
    auto *Application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (Application == nullptr)
        return;
    QObject::connect(Application, &QGuiApplication::commitDataRequest, &Form,
                     [&Form](QSessionManager &) { Form.EndWithoutQuestion(); });
    Application->installEventFilter(new TQuitWatch(Form));
    QObject::connect(Application, &QCoreApplication::aboutToQuit, &Form,
                     [&Form] { Form.EndWithoutQuestion(); });
}
