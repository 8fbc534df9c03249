#pragma once

// TShell and TQtShell: addresses handed to the system's default program,
// behind an interface tests can replace.

#include <QByteArray>

class QWidget;

// Hands an address to the system's default program.
class TShell
{
public:
    virtual ~TShell() = default;
    // Address is already checked and encoded; false when no program takes it.
    virtual bool Open(QWidget *Owner, const QByteArray &Address) = 0;
};

class TQtShell : public TShell
{
public:
    bool Open(QWidget *Owner, const QByteArray &Address) override;
};
