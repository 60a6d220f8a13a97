#pragma once
// The song grid as a screen reader sees it: a table named "Song" whose rows are the tracks and
// whose columns are the steps, with the track names as row headers (the grid's column 0) and
// "Step 0" ... as column headers; a cell reads what its step holds in words ("c'", "rest",
// "end"), the edit point's cell is the current one, and the selection and the play mark are a
// cell's states. The table answers every question from the grid as it stands, so that a cell
// that does not exist is no cell (never a crash): a row or column out of range gives a stand-in
// cell that is not valid, since Qt's bridge reads the answer of cellAt without a check.
//
// The children follow the order that the table view numbers them in for its events: first the
// column headers, then the cells row by row (child (row + 1) * columns + column).

#include "CellTableAccessible.h"

#include <QCoreApplication>
#include <QHash>

class TStringGrid;

class TGridAccessible : public TCellTableAccessible {
    Q_DECLARE_TR_FUNCTIONS(TGridAccessible)

  public:
    explicit TGridAccessible(TStringGrid* grid);
    ~TGridAccessible() override;

    void* interface_cast(QAccessible::InterfaceType type) override;

    // The grid asks for nothing the base class does not know but the table's own words.
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // Rows are the tracks (the grid's rows 1..), columns the grid's columns with 0 the names.
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int columnCount() const override;
    int rowCount() const override;

    TStringGrid* Grid() const;
    // The header of column (row -1) or the cell; nullptr outside the grid.
    QAccessibleInterface* Item(int row, int column) const;

  private:
    mutable QHash<int, QAccessible::Id> FItems;
    // The stand-in that cellAt gives for a cell outside the grid; 0 until first asked.
    mutable QAccessible::Id FNoCell = 0;
};
