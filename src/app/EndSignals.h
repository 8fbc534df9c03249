#pragma once

// TEndSignals and EndWithTheDesktop: the window ended as the desktop ends programs.

#include <QObject>

class QSocketNotifier;
class TMainForm;

// The ways the desktop ends a program, as one signal on the window's thread:
// SIGINT, SIGTERM and SIGHUP (a logout, kill, a closed terminal), and
// SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM, whose default would end it as well. A second
// one of the same kind ends the program at once. SIGPIPE and SIGXFSZ are
// ignored, so a closed output or a file over the size limit fails a write
// instead of killing the program with its temporary files left behind. Where
// the system has no such signals for a window (Windows), the session's end
// alone ends it.
class TEndSignals : public QObject
{
    Q_OBJECT

public:
    // Only one may exist: the handlers are the process's.
    explicit TEndSignals(QObject *Parent = nullptr);
    ~TEndSignals() override;

    // 128 + the number of the signal that came, 0 while none has.
    int ExitStatus() const;

signals:
    void Ended(int Signal);

private:
    void ReadSignal();

    QSocketNotifier *FNotifier = nullptr;
    int FSignal = 0;
};

// Ends Form without its question, so every transfer ends and its temporary
// file goes, when Signals fire or the session manager ends the session.
void EndWithTheDesktop(TMainForm &Form, TEndSignals &Signals);
