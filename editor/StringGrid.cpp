/*
 * Shows a table whose callers count the title row as row 0, so table row r is their row r + 1.
 * Presses, drags and cursor keys ask OnSelectCell through CanSelect before the base class may move
 * the current cell. The play mark and the edit mark are kept as coordinates, -1 meaning none;
 * their setters repaint the old and the new column, and the delegate draws the marks from those
 * fields.
 */
#include "StringGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

// Paints the marks: the play column's background under the cell's own painting, the edit
// point's frame over it.
class TStringGrid::MarkDelegate : public QStyledItemDelegate {
  public:
    explicit MarkDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A play row below 0 marks the whole column; otherwise play row 3 matches only model row
        // 2. A play column of -1 matches no cell.
        if (index.column() == FGrid->FPlayColumn &&
            (FGrid->FPlayRow < 0 || index.row() + 1 == FGrid->FPlayRow))
            painter->fillRect(option.rect, PlayMarkColour());
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() == FGrid->FEditCell.x() && index.row() + 1 == FGrid->FEditCell.y()) {
            painter->save();
            painter->setPen(QPen(EditMarkColour(), 2));
            painter->setBrush(Qt::NoBrush);
            // The pen is 2 wide and centred on its line, so an inset of 1 keeps the frame inside
            // the cell, where repainting the column also erases it.
            painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }

  private:
    TStringGrid* FGrid;
};

// rowCount includes the title row: 65 makes 64 table rows.
TStringGrid::TStringGrid(int colCount, int rowCount, QWidget* parent)
    : QTableWidget(rowCount - 1, colCount, parent) {
    for (int c = 0; c < colCount; ++c) {
        // Cells and SetCells use the header items without a null check, so every column needs one
        // from the start.
        setHorizontalHeaderItem(c, new QTableWidgetItem());
        for (int r = 0; r < rowCount - 1; ++r) {
            auto* item = new QTableWidgetItem();
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(r, c, item);
        }
    }
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    verticalHeader()->hide();
    // The view does not take ownership of a delegate; the grid frees it as its parent.
    setItemDelegate(new MarkDelegate(this));
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsMovable(false);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

QString TStringGrid::Cells(int ACol, int ARow) const {
    if (ACol < 0 || ACol >= columnCount())
        return {};
    if (ARow == 0)
        return horizontalHeaderItem(ACol)->text();
    // A row outside the table gives a null item, so only the column needs a check above.
    const QTableWidgetItem* cell = item(ARow - 1, ACol);
    return cell != nullptr ? cell->text() : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& text) {
    if (ACol < 0 || ACol >= columnCount())
        return;
    if (ARow == 0) {
        horizontalHeaderItem(ACol)->setText(text);
        return;
    }
    if (QTableWidgetItem* cell = item(ARow - 1, ACol))
        cell->setText(text);
}

bool TStringGrid::CanSelect(const QModelIndex& index) {
    // Without a handler every move is allowed.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, index.column(), index.row() + 1, canSelect);
    return canSelect;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    // Only the left button selects a cell; the others would move the current cell past the
    // handler, away from the edit point.
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && !CanSelectByMouse(index)) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Qt sends a double click in place of the second press, so the handler must be asked here too.
    if (index.isValid() && !CanSelectByMouse(index))
        return;
    QTableWidget::mouseDoubleClickEvent(event);
}

bool TStringGrid::CanSelectByMouse(const QModelIndex& index) {
    // If the handler calls SetEditCell, this flag stops it from scrolling. A scroll would put
    // another cell under the pointer before the base class looks up the position again, and that
    // cell would be selected instead.
    FSelectingByMouse = true;
    const bool allowed = CanSelect(index);
    FSelectingByMouse = false;
    return allowed;
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // Moves within the current cell ask nothing. A refused cell does not become current, so
        // each further move over it asks again.
        if (index.isValid() && index != currentIndex() && !CanSelectByMouse(index))
            return;
    }
    QTableWidget::mouseMoveEvent(event);
}

QModelIndex TStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableWidget::moveCursor(cursorAction, modifiers);
    // At the grid's edge the cursor stays where it is, and the handler is not run.
    if (next.isValid() && next != currentIndex() && !CanSelect(next))
        return currentIndex();
    return next;
}

void TStringGrid::RepaintColumn(int ACol) {
    // The setters pass their old column unchecked, which is -1 when there was no mark.
    if (ACol < 0 || ACol >= columnCount())
        return;
    viewport()->update(
        QRect(columnViewportPosition(ACol), 0, columnWidth(ACol), viewport()->height()));
}

void TStringGrid::SetPlayCell(int ACol, int ARow) {
    if (ACol < 0 || ACol >= columnCount())
        ACol = -1;
    // A row outside 1 .. RowCount() - 1 widens the mark to the whole column. This comes before the
    // comparison below, so that two such rows count as the same mark.
    if (ACol < 0 || ARow < 1 || ARow >= RowCount())
        ARow = -1;
    if (ACol == FPlayColumn && ARow == FPlayRow)
        return;
    RepaintColumn(FPlayColumn);
    FPlayColumn = ACol;
    FPlayRow = ARow;
    if (ACol < 0)
        return;
    // The row of the current cell, so that following the music never scrolls the grid up or
    // down.
    scrollTo(model()->index(std::max(currentRow(), 0), ACol));
    // Repainted after the scroll, since the column's place in the viewport may have changed.
    RepaintColumn(ACol);
}

void TStringGrid::SetEditCell(int ACol, int ARow) {
    // Unlike the play mark, the edit mark needs both a column and a row; either one outside the
    // grid removes it.
    if (ACol < 0 || ACol >= columnCount() || ARow < 1 || ARow >= RowCount()) {
        ACol = -1;
        ARow = -1;
    }
    if (QPoint(ACol, ARow) == FEditCell)
        return;
    RepaintColumn(FEditCell.x());
    FEditCell = QPoint(ACol, ARow);
    if (ACol < 0)
        return;
    if (!FSelectingByMouse)
        scrollTo(model()->index(ARow - 1, ACol));
    RepaintColumn(ACol);
}
