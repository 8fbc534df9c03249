#pragma once

// TAboutForm: the About window with the developer's links.

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui
{
class TAboutForm;
}

// How to reach the developer: two links and a close button. Made once,
// hidden between showings, so it comes back where the user left it.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    // Open hands a link to the system (through the main window's checks).
    TAboutForm(std::function<void(const QByteArray &)> Open, QWidget *Parent);
    ~TAboutForm() override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void FormCreate();
    void Label1Click();
    void Label6Click();
    void BCloseClick();

    std::unique_ptr<Ui::TAboutForm> FUi;
    std::function<void(const QByteArray &)> FOpen;
};
