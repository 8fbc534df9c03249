// A table model of texts alone.

#include "app/TextTable.h"

#include <utility>

TTextTable::TTextTable(QStringList Headings, QList<int> RightAligned, QObject *Parent)
    : QAbstractTableModel(Parent), FHeadings(std::move(Headings)),
      FRightAligned(std::move(RightAligned))
{
}

QStringList TTextTable::Fitted(QStringList Cells) const
{
    Cells.resize(FHeadings.size());
    return Cells;
}

void TTextTable::Append(QStringList Cells)
{
    const int Row = static_cast<int>(FRows.size());
    beginInsertRows(QModelIndex(), Row, Row);
    FRows.append(Fitted(std::move(Cells)));
    endInsertRows();
}

void TTextTable::Show(int Row, QStringList Cells)
{
    if (Row < 0 || Row >= FRows.size())
        return;
    Cells = Fitted(std::move(Cells));
    QStringList &Shown = FRows[Row];
    int First = -1, Last = -1;
    for (int Column = 0; Column < Cells.size(); ++Column)
        if (Cells[Column] != Shown[Column])
        {
            if (First < 0)
                First = Column;
            Last = Column;
        }
    if (First < 0)
        return;
    Shown = std::move(Cells);
    emit dataChanged(index(Row, First), index(Row, Last));
}

int TTextTable::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TTextTable::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FHeadings.size());
}

QVariant TTextTable::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= FRows.size() || Index.column() >= FHeadings.size())
        return {};
    if (Role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::AlignVCenter |
            (FRightAligned.contains(Index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    if (Role == Qt::DisplayRole || Role == Qt::AccessibleTextRole)
        return FRows[Index.row()][Index.column()];
    return {};
}

QVariant TTextTable::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 ||
        Section >= FHeadings.size())
        return {};
    return FHeadings[Section];
}
