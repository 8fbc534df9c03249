// The real modal boxes, on Qt.

#include "app/Dialogs.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace
{
// QMessageBox takes its own close box (and Alt+F4) for the escape button;
// the close question counts that as Yes, so it is told apart here.
class TConfirmBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    bool ClosedByWindow = false;

protected:
    void closeEvent(QCloseEvent *Event) override
    {
        ClosedByWindow = true;
        QMessageBox::closeEvent(Event);
    }
};
} // namespace

QString TQtDialogs::GetSaveFileName(QWidget *Owner, const QString &ProposedName,
                                    const QString &Filter)
{
    // The user may pick an existing file: it is replaced once the download
    // has finished, without a question.
    // Filters are written "description | pattern"; Qt wants "description (pattern)".
    QString QtFilter = Filter;
    if (int Bar = Filter.indexOf(QLatin1Char('|')); Bar >= 0)
        QtFilter = Filter.left(Bar).trimmed() + QStringLiteral(" (") +
                   Filter.mid(Bar + 1).trimmed() + QLatin1Char(')');
    const QString Path =
        QFileDialog::getSaveFileName(Owner, QString(), QDir(StartFolder()).filePath(ProposedName),
                                     QtFilter, nullptr, QFileDialog::DontConfirmOverwrite);
    if (!Path.isEmpty())
        FLastFolder = QFileInfo(Path).absolutePath();
    return Path;
}

QString TQtDialogs::StartFolder() const
{
    if (!FLastFolder.isEmpty())
        return FLastFolder;
    const QString Music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (Music.isEmpty() || !QFileInfo(Music).isDir())
        return QDir::homePath();
    return Music;
}

QString TQtDialogs::GetFolder(QWidget *Owner)
{
    const QString Folder = QFileDialog::getExistingDirectory(Owner, QString(), StartFolder());
    if (!Folder.isEmpty())
        FLastFolder = QDir(Folder).absolutePath();
    return Folder;
}

bool TQtDialogs::ConfirmClose(QWidget *, const QString &Question)
{
    // Without an owner the box is centred on the screen.
    TConfirmBox Box(QMessageBox::Question, QStringLiteral("Confirm"), Question,
                    QMessageBox::Yes | QMessageBox::No);
    Box.setTextFormat(Qt::PlainText);
    Box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    Box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    Box.setDefaultButton(QMessageBox::Yes);
    Box.setEscapeButton(QMessageBox::No);
    Box.exec();
    return Box.ClosedByWindow || Box.clickedButton() != Box.button(QMessageBox::No);
}

void TQtDialogs::ShowError(QWidget *Owner, const QString &Title, const QString &Text)
{
    // The text may quote the service (addresses, titles): never markup.
    QMessageBox Box(QMessageBox::Critical, Title, Text, QMessageBox::Ok, Owner);
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}
