// The About window: its links, their cursor and clicks, and where it opens.

#include "app/AboutUnit.h"

#include "OrvellaConfig.h"
#include "app/Icons.h"
#include "app/ScreenPlus.h"
#include "ui_AboutUnit.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <initializer_list>
#include <utility>

TAboutForm::TAboutForm(std::function<void(const QByteArray &)> Open, QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FUi(std::make_unique<Ui::TAboutForm>()), FOpen(std::move(Open))
{
    FUi->setupUi(this);
    setFixedSize(336, 129);
    // Placed once; later showings keep wherever the user moved it.
    MoveInsideScreen(*this, {432, 365});
    FUi->Label1->setText(QString::fromUtf8(Orvella::ContactPage));
    FUi->Label6->setText(QString::fromUtf8(Orvella::ContactEmail));
    // Labels size themselves to their text from the places laid out.
    for (QLabel *Label : {FUi->Label3, FUi->Label1, FUi->Label6})
        Label->adjustSize();
    for (QLabel *Link : {FUi->Label1, FUi->Label6})
    {
        QPalette Colours = Link->palette();
        Colours.setColor(QPalette::WindowText, Colours.color(QPalette::Link));
        Link->setPalette(Colours);
        Link->installEventFilter(this);
    }
    FUi->IUser->setPixmap(LoadPicture(QStringLiteral(":/user.png")));
    connect(FUi->BClose, &QToolButton::clicked, this, &TAboutForm::BCloseClick);
    FormCreate();
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::FormCreate()
{
    FUi->Label1->setCursor(Qt::PointingHandCursor);
    FUi->Label6->setCursor(Qt::PointingHandCursor);
}

void TAboutForm::Label1Click()
{
    FOpen(QByteArray(Orvella::ContactPage));
}

void TAboutForm::Label6Click()
{
    FOpen(QByteArray("mailto:") + Orvella::ContactEmail);
}

void TAboutForm::BCloseClick()
{
    done(0);
}

bool TAboutForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton)
    {
        if (Watched == FUi->Label1)
        {
            Label1Click();
            return true;
        }
        if (Watched == FUi->Label6)
        {
            Label6Click();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TAboutForm::keyPressEvent(QKeyEvent *Event)
{
    // The window has no default and no cancel button: these keys do nothing
    // (a dialog would otherwise close on Escape). Alt+F4 and the close box
    // close it.
    switch (Event->key())
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        Event->accept();
        return;
    default:
        QDialog::keyPressEvent(Event);
    }
}
