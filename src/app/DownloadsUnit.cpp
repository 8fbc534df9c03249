// The «Загрузки» window: the table of the run's downloads and its buttons.

#include "app/DownloadsUnit.h"

#include "app/DownloadList.h"
#include "app/Shell.h"
#include "messages/DownloadsText.h"
#include "ui_DownloadsUnit.h"

#include <QDir>
#include <QHeaderView>
#include <QKeySequence>
#include <QShortcut>
#include <QUrl>

#include <utility>

TDownloadsForm::TDownloadsForm(TDownloadList &List, TShell &Shell,
                               std::function<void(const QString &)> Report, QWidget *Parent)
    : QWidget(Parent, Qt::Window), FUi(std::make_unique<Ui::TDownloadsForm>()), FList(List),
      FShell(Shell), FReport(std::move(Report))
{
    FUi->setupUi(this);
    const QString Title = QString::fromUtf8(DownloadsTitleText());
    setWindowTitle(Title);
    QTableView &Table = *FUi->TableDownloads;
    Table.setAccessibleName(Title);
    Table.setModel(&FList.Table());
    Table.verticalHeader()->hide();
    Table.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Table.horizontalHeader()->setStretchLastSection(true);
    Table.setColumnWidth(static_cast<int>(TDownloadColumn::FileName), 200);
    Table.setColumnWidth(static_cast<int>(TDownloadColumn::Folder), 150);
    Table.setColumnWidth(static_cast<int>(TDownloadColumn::Size), 130);
    Table.setColumnWidth(static_cast<int>(TDownloadColumn::Percent), 55);
    Table.setColumnWidth(static_cast<int>(TDownloadColumn::Speed), 85);

    FUi->ButtonCancel->setText(QString::fromUtf8(CancelDownloadText()));
    FUi->ButtonRetry->setText(QString::fromUtf8(RetryDownloadText()));
    FUi->ButtonShowFolder->setText(QString::fromUtf8(ShowInFolderText()));
    FUi->ButtonCancelAll->setText(QString::fromUtf8(CancelAllDownloadsText()));
    connect(FUi->ButtonCancel, &QPushButton::clicked, this, &TDownloadsForm::ButtonCancelClick);
    connect(FUi->ButtonRetry, &QPushButton::clicked, this, &TDownloadsForm::ButtonRetryClick);
    connect(FUi->ButtonShowFolder, &QPushButton::clicked, this,
            &TDownloadsForm::ButtonShowFolderClick);
    connect(FUi->ButtonCancelAll, &QPushButton::clicked, this,
            &TDownloadsForm::ButtonCancelAllClick);

    // The buttons follow the row chosen and what becomes of it.
    connect(Table.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TDownloadsForm::UpdateButtons);
    connect(&FList, &TDownloadList::StateChanged, this, &TDownloadsForm::UpdateButtons);
    connect(&FList.Table(), &QAbstractItemModel::rowsInserted, this,
            &TDownloadsForm::UpdateButtons);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    UpdateButtons();
}

TDownloadsForm::~TDownloadsForm() = default;

int TDownloadsForm::CurrentRow() const
{
    const QModelIndex Current = FUi->TableDownloads->selectionModel()->currentIndex();
    return Current.isValid() ? Current.row() : -1;
}

void TDownloadsForm::UpdateButtons()
{
    const int Row = CurrentRow();
    FUi->ButtonCancel->setEnabled(FList.CanCancel(Row));
    FUi->ButtonRetry->setEnabled(FList.CanRetry(Row));
    FUi->ButtonShowFolder->setEnabled(FList.CanShowFolder(Row));
    FUi->ButtonCancelAll->setEnabled(FList.AnyToCancel());
}

void TDownloadsForm::ButtonCancelClick()
{
    FList.Cancel(CurrentRow());
}

void TDownloadsForm::ButtonRetryClick()
{
    FList.Retry(CurrentRow());
}

void TDownloadsForm::ButtonShowFolderClick()
{
    const int Row = CurrentRow();
    if (!FList.CanShowFolder(Row))
        return;
    const QString Folder = FList.Folder(Row);
    FShell.Open(this, QUrl::fromLocalFile(QDir::fromNativeSeparators(Folder)).toEncoded(),
                [Report = FReport, Folder]
                { Report(QString::fromStdString(NoFolderProgramText(Folder.toStdString()))); });
}

void TDownloadsForm::ButtonCancelAllClick()
{
    FList.CancelAll();
}
