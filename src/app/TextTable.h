#pragma once

// TTextTable: a table of texts for a QTableView, the rows' words and nothing
// of what they tell about.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// Each row is a list of texts, one a column; a column named in RightAligned
// holds figures and stands to the right. The owner of the rows hands a row's
// texts anew when they change, and the view repaints only the cells that did.
class TTextTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    TTextTable(QStringList Headings, QList<int> RightAligned, QObject *Parent = nullptr);

    // A new last row; a text short of the headings stays empty.
    void Append(QStringList Cells);
    // The row's texts now; nothing happens where none changed.
    void Show(int Row, QStringList Cells);

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;

private:
    QStringList Fitted(QStringList Cells) const;

    const QStringList FHeadings;
    const QList<int> FRightAligned;
    QList<QStringList> FRows;
};
