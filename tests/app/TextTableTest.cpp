#include "app/TextTable.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{
QString Cell(const TTextTable &Table, int Row, int Column, int Role = Qt::DisplayRole)
{
    return Table.index(Row, Column).data(Role).toString();
}

TEST(TextTable, ShowsItsHeadingsAndRowsWithFiguresToTheRight)
{
    TTextTable Table({"Имя", "Размер"}, {1});
    Table.Append({"Трек.mp3", "1,5 МБ"});
    Table.Append({"Один"}); // a row short of the headings
    EXPECT_EQ(Table.columnCount(), 2);
    EXPECT_EQ(Table.rowCount(), 2);
    EXPECT_EQ(Table.headerData(1, Qt::Horizontal).toString(), "Размер");
    EXPECT_EQ(Cell(Table, 0, 0), "Трек.mp3");
    EXPECT_EQ(Cell(Table, 0, 1, Qt::AccessibleTextRole), "1,5 МБ");
    EXPECT_EQ(Cell(Table, 1, 1), "");
    const auto Alignment = [&Table](int Column)
    { return Table.index(0, Column).data(Qt::TextAlignmentRole).value<Qt::Alignment>(); };
    EXPECT_TRUE(Alignment(0) & Qt::AlignLeft);
    EXPECT_TRUE(Alignment(1) & Qt::AlignRight);
}

// A few times a second a running row is handed anew: the view hears only of
// the cells whose text moved.
TEST(TextTable, TellsTheViewOnlyOfTheCellsThatChanged)
{
    TTextTable Table({"a", "b", "c", "d"}, {});
    Table.Append({"1", "2", "3", "4"});
    QSignalSpy Changed(&Table, &QAbstractItemModel::dataChanged);

    Table.Show(0, {"1", "2", "3", "4"});
    EXPECT_EQ(Changed.count(), 0);

    Table.Show(0, {"1", "20", "30", "4"});
    ASSERT_EQ(Changed.count(), 1);
    EXPECT_EQ(Changed[0][0].toModelIndex(), Table.index(0, 1));
    EXPECT_EQ(Changed[0][1].toModelIndex(), Table.index(0, 2));
    EXPECT_EQ(Cell(Table, 0, 2), "30");

    Table.Show(7, {"x"}); // no such row
    EXPECT_EQ(Changed.count(), 1);
}
} // namespace
