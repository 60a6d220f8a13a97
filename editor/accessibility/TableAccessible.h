#pragma once
// Any other table of the editor's dialogs (the AM levels of Track Sound, Help > Keys) as a
// screen reader sees it, in place of Qt's own: the same cells, headers and current cell, read
// from the view's model, but a question about a cell that does not exist gets a stand-in that
// answers "none", where Qt 6.4's table gives a null that its AT-SPI bridge reads and crashes on.
// A cell that holds a widget (a spin box) is named by it and has it as its child.
//
// The children are numbered as the table view numbers them in its events: row by row, the
// header row first where the horizontal header shows, and in each row the row's header first
// where the vertical header shows (the corner above the row headers is child 0 then).

#include "CellTableAccessible.h"

#include <QHash>

class QTableView;

class TTableAccessible : public TCellTableAccessible {
  public:
    explicit TTableAccessible(QTableView* view);
    ~TTableAccessible() override;

    void* interface_cast(QAccessible::InterfaceType type) override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int columnCount() const override;
    int rowCount() const override;

    QTableView* View() const;
    bool HasColumnHeaders() const;
    bool HasRowHeaders() const;
    // The item at row and column, where -1 names the header row or column (both: the corner);
    // nullptr outside the table.
    QAccessibleInterface* Item(int row, int column) const;

  private:
    mutable QHash<QPair<int, int>, QAccessible::Id> FItems;
    mutable QAccessible::Id FNoCell = 0;
};
