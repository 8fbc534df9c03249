#pragma once

// TShell and TQtShell: addresses handed to the system's default program,
// behind an interface tests can replace.

#include <QByteArray>

#include <functional>

class QWidget;

// Hands an address to the system's default program.
class TShell
{
public:
    virtual ~TShell() = default;
    // Address is already checked and encoded. Failed runs on the window's
    // thread, at once or a moment later, when no program takes the address:
    // none is set for it, or the one set could not open it. It is dropped
    // when Owner has gone by then.
    virtual void Open(QWidget *Owner, const QByteArray &Address, std::function<void()> Failed) = 0;
};

// On Linux through xdg-open, whose exit status tells whether a program took
// the address; elsewhere, or without xdg-open, through Qt.
class TQtShell : public TShell
{
public:
    void Open(QWidget *Owner, const QByteArray &Address, std::function<void()> Failed) override;
};
