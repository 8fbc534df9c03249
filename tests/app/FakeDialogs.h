#pragma once

#include "app/Dialogs.h"

#include <QStringList>

#include <functional>

// Answers every box at once and remembers what was asked.
class TFakeDialogs : public TDialogs
{
public:
    QString SavePath;          // what the save box answers ("" = cancel)
    QString FolderPath;        // what the folder box answers ("" = cancel)
    int FolderQuestions = 0;   // how often a folder was asked for
    bool CloseAnswer = true;   // what the close question answers
    QStringList SaveProposals; // the names the save box proposed
    QStringList SaveFilters;
    QStringList Questions;
    QStringList Errors;                // "title|text"
    std::function<void()> DuringError; // runs while an error box is "open"

    QString GetSaveFileName(QWidget *, const QString &ProposedName, const QString &Filter) override
    {
        SaveProposals << ProposedName;
        SaveFilters << Filter;
        return SavePath;
    }
    QString GetFolder(QWidget *) override
    {
        ++FolderQuestions;
        return FolderPath;
    }
    bool ConfirmClose(QWidget *, const QString &Question) override
    {
        Questions << Question;
        return CloseAnswer;
    }
    void ShowError(QWidget *, const QString &Title, const QString &Text) override
    {
        Errors << Title + "|" + Text;
        if (DuringError)
            DuringError();
    }
};
