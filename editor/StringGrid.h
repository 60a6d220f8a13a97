#pragma once
// A grid of text cells addressed by column and row, where row 0 is the fixed row of column
// titles (shown as the table's header) and rows 1 .. RowCount() - 1 are ordinary cells. The
// cells are not editable and rows and columns can be neither resized nor moved by the user.
//
// OnSelectCell runs whenever an ordinary cell is about to become the current one: on every left
// press on a cell, even the current one, while the pointer is dragged over other cells, and when
// the cursor keys move the current cell. The handler may refuse the move. Setting the current
// cell from code (SetCurrentCell) does not run it. Presses of the other mouse buttons leave the
// current cell where it is.

#include <QTableWidget>
#include <functional>

class TStringGrid : public QTableWidget {
  public:
    using TSelectCellEvent =
        std::function<void(QObject* Sender, int ACol, int ARow, bool& CanSelect)>;

    TStringGrid(int colCount, int rowCount, QWidget* parent);

    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount() + 1; }
    // The text of a cell; empty outside the grid.
    QString Cells(int ACol, int ARow) const;
    // Writes the text of a cell; a cell outside the grid has nowhere to show it, so nothing
    // happens.
    void SetCells(int ACol, int ARow, const QString& text);
    int Col() const { return currentColumn(); }
    int Row() const { return currentRow() + 1; }
    void SetCurrentCell(int ACol, int ARow) { setCurrentCell(ARow - 1, ACol); }

    TSelectCellEvent OnSelectCell;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // Typing a letter would jump to a cell that starts with it; the grid has no such search.
    void keyboardSearch(const QString&) override {}

  private:
    bool CanSelect(const QModelIndex& index);
};
