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
//
// The cursor is the edit cell (SetEditCell): the arrow keys, Home and End move from it, and the
// current cell follows it, standing on the last column while it is past the grid. Beside it the
// grid keeps a selection, a rectangle of cells between an anchor and the cursor: a plain click or
// cursor key clears it and moves the anchor, Shift with a click or a cursor key and a drag with
// the left button extend it from the anchor. It is drawn in the palette's selection colour.

#include <QSet>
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
    // The column that End goes to in row ARow.
    std::function<int(int ARow)> OnEndColumn;

    // The selected cells, x the columns and y the rows; a null rectangle when nothing is
    // selected. A single cell is never a selection.
    QRect Selection() const { return FSelection; }
    QPoint Anchor() const { return FAnchor; }
    // Selects cells (a null rectangle clears) and puts the anchor that extending starts from.
    void SetSelection(const QRect& cells, const QPoint& anchor);
    // The palette's highlight, or a variant of it that stands out from the cells (MarkColours.h).
    QColor SelectionColour() const;

    // Marks column ACol as the one being played, over all its ordinary cells, and scrolls it
    // into view; -1, or a column outside the grid, removes the mark.
    void SetPlayColumn(int ACol) { SetPlayCell(ACol, -1); }
    // Marks only the cell (ACol, ARow) as the one being played, as SetPlayColumn marks a column;
    // a row outside the ordinary cells marks the whole column.
    void SetPlayCell(int ACol, int ARow);
    int PlayColumn() const { return FPlayColumn; }
    // The marked cell's row; -1 while the mark is the whole column or there is none.
    int PlayRow() const { return FPlayRow; }
    // Marks the cell (ACol, ARow) as the point where the next entry goes, with a frame that shows
    // apart from the play mark and the selection, makes it the current cell and scrolls it into
    // view. A column past the grid, or a row outside it, shows no frame; the current cell then
    // stays on the nearest cell and the keys move from the column given.
    void SetEditCell(int ACol, int ARow);
    // Draws the cells of row ARow (1 .. RowCount() - 1) in the palette's disabled text colour,
    // for a track that is not heard.
    void SetRowDimmed(int ARow, bool dimmed);
    bool RowDimmed(int ARow) const;
    QPoint EditCell() const { return FEditCell; }
    QPoint Cursor() const { return FCursor; }
    // The colours of the marks: the play mark's fill, and the edit point's frame over a cell
    // that shows no other mark.
    static QColor PlayMarkColour();
    QColor EditMarkColour() const;

    // For a screen reader (GridAccessible.h): the names of the ordinary rows, from row 1, and
    // the words that a cell's text is read as (the text itself where it is not set).
    QStringList RowTitles;
    std::function<QString(const QString& shown)> SpokenText;
    // A cell chosen from outside the grid, by a screen reader: asks OnSelectCell as a click does
    // and clears the selection.
    void ChooseCellFromOutside(const QPoint& cell);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The second press of a double click selects as the first one does.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Coming to the grid, a screen reader hears of the edit point's cell, not only the table.
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // Typing a letter would jump to a cell that starts with it; the grid has no such search.
    void keyboardSearch(const QString&) override {}

  private:
    class MarkDelegate;

    bool CanSelect(const QModelIndex& index);
    // Runs OnSelectCell for cell, which may lie past the last column.
    bool AskSelectCell(const QPoint& cell);
    // CanSelect for the cell under the pointer: the grid does not scroll while it asks, since
    // the table then takes the cell under the pointer as the current one.
    bool CanSelectByMouse(const QModelIndex& index);
    void RepaintColumn(int ACol);
    // A cell chosen by a click, a drag or a key: with extend the selection reaches from the
    // anchor to it, else the anchor moves there and the selection goes.
    void ChooseCell(const QPoint& cell, bool extend);
    // The rectangle with corners a and b; a null one for a single cell.
    static QRect Span(const QPoint& a, const QPoint& b);
    // The cell that a cursor key leads to from the cursor; the cursor itself at an edge.
    QPoint KeyTarget(int key) const;

    int FPlayColumn = -1;
    int FPlayRow = -1;
    QPoint FEditCell{-1, -1};
    QSet<int> FDimmedRows;
    QPoint FCursor{1, 1};
    QPoint FAnchor{1, 1};
    QRect FSelection;
    bool FSelectingByMouse = false;
    bool FDragging = false;
    // A click, a drag or a key is asking the handler about a cell.
    bool FChoosing = false;

    // Tells a screen reader that the text of cell (ACol, ARow) of the current row, or the
    // selection, changed.
    void AnnounceCell(int ACol, int ARow);
    void AnnounceSelection();
};
