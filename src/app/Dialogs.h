#pragma once

// TDialogs and TQtDialogs: the modal boxes the windows ask the user through,
// behind an interface tests can replace.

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
    // The folder chosen, or an empty text when the user cancels.
    virtual QString GetFolder(QWidget *Owner) = 0;
    // True unless the user answers No or Escape (the box's own close box
    // and Alt+F4 count as Yes).
    virtual bool ConfirmClose(QWidget *Owner, const QString &Question) = 0;
    virtual void ShowError(QWidget *Owner, const QString &Title, const QString &Text) = 0;
};

class TQtDialogs : public TDialogs
{
public:
    // Opens in the folder of the last file chosen in this run; the first
    // time in the user's music folder, else the home folder.
    QString GetSaveFileName(QWidget *Owner, const QString &ProposedName,
                            const QString &Filter) override;
    // Opens where the last file was saved (or the last folder chosen), as
    // the save dialog does; the folder chosen is where that one opens next.
    QString GetFolder(QWidget *Owner) override;
    bool ConfirmClose(QWidget *Owner, const QString &Question) override;
    void ShowError(QWidget *Owner, const QString &Title, const QString &Text) override;

private:
    QString StartFolder() const;
    QString FLastFolder;
};
