#include "StringGrid.h"

#include <QHeaderView>
#include <QMouseEvent>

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
    if (index.isValid() && !CanSelect(index)) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index != currentIndex() && !CanSelect(index))
            return;
    }
    QTableWidget::mouseMoveEvent(event);
}

QModelIndex TStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableWidget::moveCursor(cursorAction, modifiers);
    if (next.isValid() && next != currentIndex() && !CanSelect(next))
        return currentIndex();
    return next;
}
