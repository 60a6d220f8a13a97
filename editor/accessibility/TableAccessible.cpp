/*
 * Answers a screen reader's questions about a QTableView with one table object and an item object
 * for a header, the corner or a cell. Item makes the items on demand and registers them with Qt,
 * FItems keeps their ids by row and column, and the destructor deletes them. Column headers have
 * row -1, row headers column -1 and the corner both; they take part in the child numbering only
 * while the view's headers are not hidden. Items read the view and its model at each call, and a
 * widget set into a cell becomes that cell's one child.
 */
#include "TableAccessible.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

namespace {

// Must differ from -1, which is the row of the column headers.
constexpr int NoRow = -2;

// A header, the corner or a cell, found again by its place each time it is asked; row NoRow is
// the stand-in for a cell that does not exist.
class TTableItemAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    TTableItemAccessible(TTableAccessible* table, int row, int column)
        : FView(table->View()), FRow(row), FColumn(column) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface && (FRow >= 0 || FRow == NoRow) &&
            FColumn >= 0) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        return nullptr;
    }

    // The model is tested because a view can be without one, and the counts because rows may have
    // gone since the item was made. Row or column -1 passes, so headers and the corner are valid.
    bool isValid() const override {
        return !FView.isNull() && FView->model() != nullptr && FRow != NoRow &&
               FRow < FView->model()->rowCount() && FColumn < FView->model()->columnCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FView ? FView->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* widget = child(0);
        return widget != nullptr && widget->rect().contains(x, y) ? widget : nullptr;
    }
    // Looked up through the view at each call, so it turns null when the view is destroyed.
    QAccessibleInterface* parent() const override {
        return FView ? QAccessible::queryAccessibleInterface(FView.data()) : nullptr;
    }
    // The widget that the cell holds, if any.
    QAccessibleInterface* child(int index) const override {
        QWidget* widget = index == 0 ? CellWidget() : nullptr;
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }
    int childCount() const override { return CellWidget() != nullptr ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The null test keeps a null argument from matching the null that child(0) gives for a
        // cell without a widget.
        return child != nullptr && child == this->child(0) ? 0 : -1;
    }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) {
            return {};
        }
        // A widget in the cell names it, ahead of the text that the model holds for that place.
        if (QWidget* widget = CellWidget()) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        }
        const QAbstractItemModel* model = FView->model();
        // The corner must be taken out first: it also meets the next test, which would ask the
        // model for section -1.
        if (FRow < 0 && FColumn < 0) {
            return {};
        }
        if (FRow < 0) {
            return model->headerData(FColumn, Qt::Horizontal).toString();
        }
        if (FColumn < 0) {
            return model->headerData(FRow, Qt::Vertical).toString();
        }
        return model->index(FRow, FColumn).data().toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        if (FRow < 0 && FColumn >= 0) {
            const QHeaderView* header = FView->horizontalHeader();
            // Measured in the header's own viewport, which scrolls sideways with the cells; the
            // vertical header below does the same for rows.
            return QRect(header->viewport()->mapToGlobal(
                             QPoint(header->sectionViewportPosition(FColumn), 0)),
                         QSize(header->sectionSize(FColumn), header->height()));
        }
        if (FColumn < 0 && FRow >= 0) {
            const QHeaderView* header = FView->verticalHeader();
            return QRect(
                header->viewport()->mapToGlobal(QPoint(0, header->sectionViewportPosition(FRow))),
                QSize(header->width(), header->sectionSize(FRow)));
        }
        // With the column headers dealt with above, a row below 0 is now the corner, which reports
        // no area.
        if (FRow < 0) {
            return {};
        }
        const QRect cell = FView->visualRect(FView->model()->index(FRow, FColumn));
        return QRect(FView->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override {
        if (FRow == -1 && FColumn >= 0) {
            return QAccessible::ColumnHeader;
        }
        if (FColumn == -1 && FRow >= 0) {
            return QAccessible::RowHeader;
        }
        if (FRow == -1) {
            return QAccessible::Pane;
        }
        return QAccessible::Cell;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // Headers and the corner keep the plain state, since the model has no index for row or
        // column -1.
        if (FRow < 0 || FColumn < 0) {
            return state;
        }
        const QModelIndex index = FView->model()->index(FRow, FColumn);
        state.selectable = FView->selectionMode() != QAbstractItemView::NoSelection;
        state.selected =
            FView->selectionModel() != nullptr && FView->selectionModel()->isSelected(index);
        QWidget* widget = CellWidget();
        // With a widget in the cell the keyboard focus lies in that widget, not in the view, so
        // the widget decides. Otherwise the view must have the focus and this cell be its current
        // one.
        state.focused = widget != nullptr ? widget->hasFocus()
                                          : FView->hasFocus() && FView->currentIndex() == index;
        return state;
    }

    bool isSelected() const override { return isValid() && state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        const auto* table = Table();
        // For a hidden header Item gives null, and the list would hold a null entry; this test
        // returns an empty list instead.
        if (!isValid() || table == nullptr || !table->HasColumnHeaders()) {
            return {};
        }
        return {table->Item(-1, FColumn)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override {
        const auto* table = Table();
        if (!isValid() || table == nullptr || !table->HasRowHeaders()) {
            return {};
        }
        return {table->Item(FRow, -1)};
    }
    int columnIndex() const override { return isValid() ? FColumn : -1; }
    int rowIndex() const override { return isValid() ? FRow : -1; }
    int columnExtent() const override { return isValid() ? 1 : 0; }
    int rowExtent() const override { return isValid() ? 1 : 0; }
    QAccessibleInterface* table() const override { return parent(); }

    int Row() const { return FRow; }
    int Column() const { return FColumn; }

  private:
    // The cast relies on the installed factory, which gives a QTableView this table class unless
    // it is a TStringGrid. Null once the view is gone.
    const TTableAccessible* Table() const { return static_cast<const TTableAccessible*>(parent()); }
    // isValid has made sure of the view and the model before they are used, so callers need no
    // tests of their own. Headers and the corner hold no widget.
    QWidget* CellWidget() const {
        if (!isValid() || FRow < 0 || FColumn < 0) {
            return nullptr;
        }
        return FView->indexWidget(FView->model()->index(FRow, FColumn));
    }

    // Becomes null by itself when the view is destroyed; isValid, window and parent test for that.
    QPointer<QTableView> FView;
    int FRow;
    int FColumn;
};

} // namespace

TTableAccessible::TTableAccessible(QTableView* view) : TCellTableAccessible(view) {}

TTableAccessible::~TTableAccessible() {
    for (QAccessible::Id id : std::as_const(FItems)) {
        QAccessible::deleteAccessibleInterface(id);
    }
    if (FNoCell != 0) {
        QAccessible::deleteAccessibleInterface(FNoCell);
    }
}

QTableView* TTableAccessible::View() const {
    return static_cast<QTableView*>(widget());
}

void* TTableAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

// isHidden tells whether the header itself was hidden, so the answer is the same before the dialog
// is shown, when isVisible would still be false.
bool TTableAccessible::HasColumnHeaders() const {
    return !View()->horizontalHeader()->isHidden();
}

bool TTableAccessible::HasRowHeaders() const {
    return !View()->verticalHeader()->isHidden();
}

int TTableAccessible::rowCount() const {
    return View()->model() != nullptr ? View()->model()->rowCount() : 0;
}

int TTableAccessible::columnCount() const {
    return View()->model() != nullptr ? View()->model()->columnCount() : 0;
}

// Shown headers add a row or a column, and both together the corner: 4 rows and 3 columns give 5 *
// 4 = 20 children with both headers, 12 with none.
int TTableAccessible::childCount() const {
    return (rowCount() + (HasColumnHeaders() ? 1 : 0)) *
           (columnCount() + (HasRowHeaders() ? 1 : 0));
}

QAccessibleInterface* TTableAccessible::Item(int row, int column) const {
    // The lowest place allowed is -1 where that header is shown and 0 where it is hidden, so a
    // hidden header has no items.
    const int firstRow = HasColumnHeaders() ? -1 : 0;
    const int firstColumn = HasRowHeaders() ? -1 : 0;
    if (row < firstRow || row >= rowCount() || column < firstColumn || column >= columnCount()) {
        return nullptr;
    }
    // The key is the place, not the child index: showing or hiding a header shifts the indices of
    // the cells but not their places.
    const QPair<int, int> place(row, column);
    if (const auto found = FItems.constFind(place); found != FItems.constEnd()) {
        return QAccessible::accessibleInterface(*found);
    }
    auto* item = new TTableItemAccessible(const_cast<TTableAccessible*>(this), row, column);
    // Qt owns the item from here on, and the destructor deletes it by this id.
    FItems.insert(place, QAccessible::registerAccessibleInterface(item));
    return item;
}

QAccessibleInterface* TTableAccessible::child(int index) const {
    const int columns = columnCount() + (HasRowHeaders() ? 1 : 0);
    if (index < 0 || index >= childCount() || columns == 0) {
        return nullptr;
    }
    // With both headers and 3 columns a line has 4 children: child 6 is row 6 / 4 - 1 = 0 and
    // column 6 % 4 - 1 = 1, and child 0 is the corner (-1, -1).
    return Item(index / columns - (HasColumnHeaders() ? 1 : 0),
                index % columns - (HasRowHeaders() ? 1 : 0));
}

int TTableAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const TTableItemAccessible*>(child);
    if (item == nullptr || Item(item->Row(), item->Column()) != child) {
        return -1;
    }
    const int columns = columnCount() + (HasRowHeaders() ? 1 : 0);
    return (item->Row() + (HasColumnHeaders() ? 1 : 0)) * columns + item->Column() +
           (HasRowHeaders() ? 1 : 0);
}

QAccessibleInterface* TTableAccessible::childAt(int x, int y) const {
    const QPoint at = View()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = View()->indexAt(at);
    // indexAt can answer for a point outside the viewport once the table is scrolled, so the point
    // itself is tested too.
    if (index.isValid() && View()->viewport()->rect().contains(at)) {
        return Item(index.row(), index.column());
    }
    return nullptr;
}

// Gives the view's current cell, whether or not the view has the keyboard focus.
QAccessibleInterface* TTableAccessible::focusChild() const {
    const QModelIndex current = View()->currentIndex();
    return current.isValid() ? Item(current.row(), current.column()) : nullptr;
}

QAccessibleInterface* TTableAccessible::cellAt(int row, int column) const {
    // Qt's AT-SPI bridge reads the answer's extents and selection without a check.
    QAccessibleInterface* cell = row >= 0 && column >= 0 ? Item(row, column) : nullptr;
    if (cell != nullptr) {
        return cell;
    }
    // Made at the first miss and used again for later ones; row NoRow alone makes it invalid.
    if (FNoCell == 0) {
        FNoCell = QAccessible::registerAccessibleInterface(
            new TTableItemAccessible(const_cast<TTableAccessible*>(this), NoRow, 0));
    }
    return QAccessible::accessibleInterface(FNoCell);
}

// Counted from the list itself, so that the two answers agree.
int TTableAccessible::selectedCellCount() const {
    return static_cast<int>(selectedCells().size());
}

QList<QAccessibleInterface*> TTableAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    // A view without a model has no selection model either.
    if (View()->selectionModel() == nullptr) {
        return cells;
    }
    for (const QModelIndex& index : View()->selectionModel()->selectedIndexes()) {
        if (QAccessibleInterface* cell = Item(index.row(), index.column())) {
            cells << cell;
        }
    }
    return cells;
}

QString TTableAccessible::columnDescription(int column) const {
    // This also covers a view without a model, whose columnCount is 0, so the model is not null
    // below.
    if (column < 0 || column >= columnCount()) {
        return {};
    }
    return View()->model()->headerData(column, Qt::Horizontal).toString();
}

QString TTableAccessible::rowDescription(int row) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    // A model with no header data of its own gives Qt's default, the number counted from 1: row 0
    // reads "1".
    return View()->model()->headerData(row, Qt::Vertical).toString();
}
