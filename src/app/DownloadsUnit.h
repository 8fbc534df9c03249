#pragma once

// TDownloadsForm: the «Загрузки» window, the list of this run's downloads.

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui
{
class TDownloadsForm;
}

class TDownloadList;
class TShell;

// Shows the list's rows in a table; its buttons act on the row chosen in
// it, and «Отменить все» on every row that waits or runs. Not modal: it is
// made once and hidden between showings.
class TDownloadsForm : public QWidget
{
    Q_OBJECT

public:
    // Report shows a text in the window's error report.
    TDownloadsForm(TDownloadList &List, TShell &Shell, std::function<void(const QString &)> Report,
                   QWidget *Parent);
    ~TDownloadsForm() override;

private:
    int CurrentRow() const;
    void UpdateButtons();
    void ButtonCancelClick();
    void ButtonRetryClick();
    void ButtonShowFolderClick();
    void ButtonCancelAllClick();

    std::unique_ptr<Ui::TDownloadsForm> FUi;
    TDownloadList &FList;
    TShell &FShell;
    std::function<void(const QString &)> FReport;
};
