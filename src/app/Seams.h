#pragma once

// The modal boxes and the system shell the windows use, behind interfaces tests can replace.

#include <QByteArray>
#include <QString>

class QWidget;

// Everything the windows ask of the user through a modal box. Tests give the
// windows a form of their own that answers at once.
class TDialogs
{
public:
    virtual ~TDialogs() = default;
    // The chosen path, or an empty text when the user cancels.
    virtual QString GetSaveFileName(QWidget *Owner, const QString &ProposedName,
                                    const QString &Filter) = 0;
    // True unless the user answers No or Escape (the box's own close box
    // and Alt+F4 count as Yes).
    virtual bool ConfirmClose(QWidget *Owner, const QString &Question) = 0;
    virtual void ShowError(QWidget *Owner, const QString &Title, const QString &Text) = 0;
};

// Hands an address to the system's default program.
class TShell
{
public:
    virtual ~TShell() = default;
    // Address is already checked and encoded; false when no program takes it.
    virtual bool Open(QWidget *Owner, const QByteArray &Address) = 0;
};

class TQtDialogs : public TDialogs
{
public:
    // Opens in the folder of the last file chosen in this run; the first
    // time in the user's music folder, else the home folder.
    QString GetSaveFileName(QWidget *Owner, const QString &ProposedName,
                            const QString &Filter) override;
    bool ConfirmClose(QWidget *Owner, const QString &Question) override;
    void ShowError(QWidget *Owner, const QString &Title, const QString &Text) override;

private:
    QString FLastFolder;
};

class TQtShell : public TShell
{
public:
    bool Open(QWidget *Owner, const QByteArray &Address) override;
};
