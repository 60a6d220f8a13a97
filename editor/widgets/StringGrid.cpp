#include "StringGrid.h"

#include "MarkColours.h"

#include <algorithm>

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyledItemDelegate>

// Paints the marks: the play column's background under the cell's own painting, the edit
// point's frame over it.
class TStringGrid::MarkDelegate : public QStyledItemDelegate {
  public:
    explicit MarkDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool played = index.column() == FGrid->FPlayColumn &&
                            (FGrid->FPlayRow < 0 || index.row() + 1 == FGrid->FPlayRow);
        const bool selected = FGrid->FSelection.contains(QPoint(index.column(), index.row() + 1));
        QStyleOptionViewItem cell(option);
        QColor behind = FGrid->palette().color(QPalette::Active, QPalette::Base);
        if (selected) {
            // The play mark still shows where it passes through the selection, as a mix of both.
            QColor fill = FGrid->SelectionColour();
            if (played) {
                fill = Mix(fill, PlayMarkColour());
            }
            behind = fill;
            painter->fillRect(option.rect, fill);
            cell.palette.setColor(QPalette::Text, mark_colours::SelectionText(FGrid->palette()));
        } else if (played) {
            behind = PlayMarkColour();
            painter->fillRect(option.rect, PlayMarkColour());
            cell.palette.setColor(QPalette::Text, mark_colours::PlayText(FGrid->palette()));
        }
        if (FGrid->FDimmedRows.contains(index.row() + 1)) {
            cell.palette.setColor(QPalette::Text,
                                  FGrid->palette().color(QPalette::Disabled, QPalette::Text));
        }
        QStyledItemDelegate::paint(painter, cell, index);
        if (index.column() == FGrid->FEditCell.x() && index.row() + 1 == FGrid->FEditCell.y()) {
            painter->save();
            painter->setPen(QPen(mark_colours::EditFrame(behind), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }

  private:
    static QColor Mix(const QColor& a, const QColor& b) {
        return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2,
                      (a.blue() + b.blue()) / 2);
    }

    TStringGrid* FGrid;
};

TStringGrid::TStringGrid(int colCount, int rowCount, QWidget* parent)
    : QTableWidget(rowCount - 1, colCount, parent) {
    for (int c = 0; c < colCount; ++c) {
        setHorizontalHeaderItem(c, new QTableWidgetItem());
        for (int r = 0; r < rowCount - 1; ++r) {
            auto* item = new QTableWidgetItem();
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(r, c, item);
        }
    }
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid draws its own selection, a rectangle that the table's selection model does not
    // keep apart from the current cell.
    setSelectionMode(QAbstractItemView::NoSelection);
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

QColor TStringGrid::SelectionColour() const {
    return mark_colours::SelectionFill(palette());
}

QColor TStringGrid::PlayMarkColour() {
    return mark_colours::PlayFill();
}

QColor TStringGrid::EditMarkColour() const {
    return mark_colours::EditFrame(palette().color(QPalette::Active, QPalette::Base));
}

void TStringGrid::AnnounceCell(int ACol, int ARow) {
    // Only the track being edited: the rests that a note puts into the other tracks would
    // drown it.
    if (!QAccessible::isActive() || ARow != Row()) {
        return;
    }
    // The child of a cell as the table's accessible numbers it: the headers' row first.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    event.setChild(ARow * columnCount() + ACol);
    QAccessible::updateAccessibility(&event);
}

void TStringGrid::AnnounceSelection() {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent event(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&event);
}

void TStringGrid::ChooseCellFromOutside(const QPoint& cell) {
    if (cell.x() < 1 || cell.x() >= columnCount() || cell.y() < 1 || cell.y() >= RowCount()) {
        return;
    }
    if (AskSelectCell(cell)) {
        ChooseCell(FCursor, false);
    }
}

QString TStringGrid::Cells(int ACol, int ARow) const {
    if (ACol < 0 || ACol >= columnCount()) {
        return {};
    }
    if (ARow == 0) {
        return horizontalHeaderItem(ACol)->text();
    }
    const QTableWidgetItem* cell = item(ARow - 1, ACol);
    return cell != nullptr ? cell->text() : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& text) {
    if (ACol < 0 || ACol >= columnCount()) {
        return;
    }
    if (ARow == 0) {
        horizontalHeaderItem(ACol)->setText(text);
        return;
    }
    if (QTableWidgetItem* cell = item(ARow - 1, ACol); cell != nullptr && cell->text() != text) {
        cell->setText(text);
        AnnounceCell(ACol, ARow);
    }
}

bool TStringGrid::CanSelect(const QModelIndex& index) {
    return AskSelectCell(QPoint(index.column(), index.row() + 1));
}

bool TStringGrid::AskSelectCell(const QPoint& cell) {
    bool canSelect = true;
    FChoosing = true;
    if (OnSelectCell) {
        OnSelectCell(this, cell.x(), cell.y(), canSelect);
    }
    FChoosing = false;
    return canSelect;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    // Only the left button selects a cell; the others would move the current cell past the
    // handler, away from the edit point.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        return;
    }
    FDragging = true;
    if (!CanSelectByMouse(index)) {
        return;
    }
    ChooseCell(QPoint(index.column(), index.row() + 1),
               event->modifiers().testFlag(Qt::ShiftModifier));
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FDragging = false;
    }
}

bool TStringGrid::CanSelectByMouse(const QModelIndex& index) {
    FSelectingByMouse = true;
    const bool allowed = CanSelect(index);
    FSelectingByMouse = false;
    return allowed;
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!FDragging || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint at = event->position().toPoint();
    const QPoint inside(std::clamp(at.x(), 0, viewport()->width() - 1),
                        std::clamp(at.y(), 0, viewport()->height() - 1));
    QModelIndex index = indexAt(inside);
    if (!index.isValid()) {
        return;
    }
    // A drag past the left or right edge takes the column beyond it, a column a move, and
    // scrolls it into view.
    const int beyond = at.x() < 0 ? -1 : at.x() >= viewport()->width() ? 1 : 0;
    if (beyond != 0) {
        index =
            model()->index(index.row(), std::clamp(index.column() + beyond, 0, columnCount() - 1));
    }
    if (QPoint(index.column(), index.row() + 1) == FCursor) {
        return;
    }
    if (CanSelectByMouse(index)) {
        ChooseCell(QPoint(index.column(), index.row() + 1), true);
        if (beyond != 0) {
            scrollTo(index);
        }
    }
}

QRect TStringGrid::Span(const QPoint& a, const QPoint& b) {
    // QRect::normalized() would count the corners as lying outside when it swaps them.
    const QRect span(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    return span.width() * span.height() > 1 ? span : QRect();
}

void TStringGrid::ChooseCell(const QPoint& cell, bool extend) {
    const QRect before = FSelection;
    if (!extend) {
        FAnchor = cell;
        FSelection = QRect();
    } else {
        FSelection = Span(FAnchor, cell);
    }
    if (FSelection != before) {
        viewport()->update();
        AnnounceSelection();
    }
}

void TStringGrid::SetSelection(const QRect& cells, const QPoint& anchor) {
    FAnchor = anchor;
    const QRect selection = cells.isNull() ? QRect() : Span(cells.topLeft(), cells.bottomRight());
    if (selection == FSelection) {
        return;
    }
    FSelection = selection;
    viewport()->update();
    AnnounceSelection();
}

QPoint TStringGrid::KeyTarget(int key) const {
    const int last = columnCount() - 1;
    const int col = FCursor.x();
    const int row = FCursor.y();
    switch (key) {
    case Qt::Key_Left:
        return {std::clamp(col - 1, 1, last), row};
    case Qt::Key_Right:
        return {std::clamp(col + 1, 1, last), row};
    case Qt::Key_Up:
        return {col, std::max(row - 1, 1)};
    case Qt::Key_Down:
        return {col, std::min(row + 1, RowCount() - 1)};
    case Qt::Key_Home:
        return {1, row};
    case Qt::Key_End:
        return {std::clamp(OnEndColumn ? OnEndColumn(row) : last, 1, last), row};
    default:
        return FCursor;
    }
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool cursorKey = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                           key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
    if (!cursorKey || (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    const QPoint target = KeyTarget(key);
    if (target != FCursor) {
        // Up and Down keep a column past the grid, which has no cell to ask about: the handler
        // is asked about the column the cursor names.
        if (!AskSelectCell(target)) {
            return;
        }
    }
    ChooseCell(FCursor, modifiers == Qt::ShiftModifier);
}

QModelIndex TStringGrid::moveCursor(CursorAction, Qt::KeyboardModifiers) {
    // The cursor moves only by the grid's own keys, through the handler.
    return currentIndex();
}

void TStringGrid::RepaintColumn(int ACol) {
    if (ACol < 0 || ACol >= columnCount()) {
        return;
    }
    viewport()->update(
        QRect(columnViewportPosition(ACol), 0, columnWidth(ACol), viewport()->height()));
}

void TStringGrid::SetPlayCell(int ACol, int ARow) {
    if (ACol < 0 || ACol >= columnCount()) {
        ACol = -1;
    }
    if (ACol < 0 || ARow < 1 || ARow >= RowCount()) {
        ARow = -1;
    }
    if (ACol == FPlayColumn && ARow == FPlayRow) {
        return;
    }
    RepaintColumn(FPlayColumn);
    FPlayColumn = ACol;
    FPlayRow = ARow;
    if (ACol < 0) {
        return;
    }
    // The row of the current cell, so that following the music never scrolls the grid up or
    // down.
    scrollTo(model()->index(std::max(currentRow(), 0), ACol));
    RepaintColumn(ACol);
}

void TStringGrid::SetRowDimmed(int ARow, bool dimmed) {
    if (dimmed == FDimmedRows.contains(ARow)) {
        return;
    }
    if (dimmed) {
        FDimmedRows.insert(ARow);
    } else {
        FDimmedRows.remove(ARow);
    }
    viewport()->update();
}

bool TStringGrid::RowDimmed(int ARow) const {
    return FDimmedRows.contains(ARow);
}

void TStringGrid::SetEditCell(int ACol, int ARow) {
    if (ARow >= 1 && ARow < RowCount() && ACol >= 1) {
        FCursor = QPoint(ACol, ARow);
        // Moved from code (a note entered, a track chosen), the cursor takes the anchor with it
        // unless a block is selected; a click or key moving it sets the anchor itself.
        if (!FChoosing && FSelection.isNull()) {
            FAnchor = FCursor;
        }
        const int shown = std::min(ACol, columnCount() - 1);
        if (currentColumn() != shown || currentRow() != ARow - 1) {
            // A cell chosen by the pointer stays under it: the view does not scroll to it.
            const bool scrolls = hasAutoScroll();
            setAutoScroll(scrolls && !FSelectingByMouse);
            setCurrentCell(ARow - 1, shown);
            setAutoScroll(scrolls);
        }
    }
    if (ACol < 0 || ACol >= columnCount() || ARow < 1 || ARow >= RowCount()) {
        ACol = -1;
        ARow = -1;
    }
    if (QPoint(ACol, ARow) == FEditCell) {
        return;
    }
    RepaintColumn(FEditCell.x());
    FEditCell = QPoint(ACol, ARow);
    if (ACol < 0) {
        return;
    }
    if (!FSelectingByMouse) {
        scrollTo(model()->index(ARow - 1, ACol));
    }
    RepaintColumn(ACol);
}

void TStringGrid::showEvent(QShowEvent* event) {
    QTableWidget::showEvent(event);
    // The start cell was scrolled to while the grid had no width yet, which pushed the first
    // column out of view; with its real width the grid shows it again, and the edit point too.
    horizontalScrollBar()->setValue(0);
    if (FEditCell.x() >= 0) {
        scrollTo(model()->index(FEditCell.y() - 1, FEditCell.x()));
    }
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    if (!QAccessible::isActive()) {
        return;
    }
    // After the focus event of the table itself, which the focus change sends once this returns.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!hasFocus() || FEditCell.x() < 0) {
                return;
            }
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(FEditCell.y() * columnCount() + FEditCell.x());
            QAccessible::updateAccessibility(&focus);
        },
        Qt::QueuedConnection);
}
