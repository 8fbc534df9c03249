// Signals and the session's end, turned into the window's closing without its question.

#include "app/EndSignals.h"

#include "app/MainUnit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace
{
// Every signal whose default would end the program with its temporary files
// left behind, but for SIGPIPE and SIGXFSZ, which are ignored.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

// The handler may only write: the byte wakes the window's thread.
int SignalPipe[2] = {-1, -1};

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

extern "C" void OnEndSignal(int Signal)
{
    const int Saved = errno;
    const unsigned char Byte = static_cast<unsigned char>(Signal);
    [[maybe_unused]] const ssize_t Written = ::write(SignalPipe[1], &Byte, 1);
    errno = Saved;
}
} // namespace

TEndSignals::TEndSignals(QObject *Parent) : QObject(Parent)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TEndSignals::ReadSignal);
    struct sigaction Action = {};
    Action.sa_handler = OnEndSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (const int Signal : EndingSignals)
        sigaction(Signal, &Action, nullptr);
}

TEndSignals::~TEndSignals()
{
    for (const int Signal : EndingSignals)
        std::signal(Signal, SIG_DFL);
    delete FNotifier;
    for (int &Fd : SignalPipe)
    {
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }
}

int TEndSignals::ExitStatus() const
{
    return FSignal != 0 ? 128 + FSignal : 0;
}

void TEndSignals::ReadSignal()
{
    unsigned char Byte = 0;
    while (::read(SignalPipe[0], &Byte, 1) == 1)
    {
        if (FSignal == 0)
            FSignal = Byte;
    }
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
