/*
 * Answers a screen reader's questions about the song grid with one table object and a small item
 * object for a header or cell. Item makes an item on demand, registers it with Qt and keeps its id
 * in FItems under its child index; the destructor deletes them all. An item holds a place, not
 * contents, and reads the grid anew for each answer. Rows count from the first track here, while
 * the grid's Cells, Selection and EditCell also count the step row above it, so rows are shifted
 * by 1 between the two.
 */
#include "GridAccessible.h"

#include "StringGrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPointer>

namespace {

// One header (row -1) or cell of the table, found again by its place each time it is asked;
// row NoRow is the stand-in for a cell that does not exist.
constexpr int NoRow = -2;

// One header or cell of the table.
class TGridItemAccessible : public QAccessibleInterface,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface {
  public:
    TGridItemAccessible(TGridAccessible* table, int row, int column)
        : FGrid(table->Grid()), FRow(row), FColumn(column) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface && FRow != -1) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        if (type == QAccessible::ActionInterface && FRow >= 0 && FColumn > 0) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        return nullptr;
    }

    // Tested at each call, since the grid may have shrunk or gone after the item was made. Header
    // items (row -1) pass. RowCount() includes the step row: with RowCount() 5, rows -1 to 3 are
    // valid.
    bool isValid() const override {
        return !FGrid.isNull() && FRow != NoRow && FColumn < FGrid->ColCount() &&
               FRow < FGrid->RowCount() - 1;
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FGrid ? FGrid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The table is looked up through the grid, not kept as a pointer, so an item that outlives the
    // grid gives null here.
    QAccessibleInterface* parent() const override {
        return FGrid ? QAccessible::queryAccessibleInterface(FGrid.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) {
            return {};
        }
        if (t == QAccessible::Name) {
            return Name();
        }
        if (t == QAccessible::Description) {
            return Marks().join(QStringLiteral(", "));
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        if (FRow < 0) {
            // Section positions are relative to the header's own viewport, so they are mapped to
            // the screen from there and not from the grid's viewport.
            const QHeaderView* header = FGrid->horizontalHeader();
            const QRect section(header->sectionViewportPosition(FColumn), 0,
                                header->sectionSize(FColumn), header->height());
            return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        }
        const QRect cell = FGrid->visualRect(FGrid->model()->index(FRow, FColumn));
        return QRect(FGrid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override {
        if (FRow == -1) {
            return QAccessible::ColumnHeader;
        }
        return FColumn == 0 ? QAccessible::RowHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QRect shown = FGrid->viewport()->rect();
        const QRect cell =
            FRow < 0 ? QRect() : FGrid->visualRect(FGrid->model()->index(FRow, FColumn));
        // visualRect is in viewport coordinates, so a cell scrolled out of view does not meet the
        // viewport's rectangle. This comes before the return below so that track names are marked
        // too.
        if (FRow >= 0 && !shown.intersects(cell)) {
            state.invisible = true;
            state.offscreen = true;
        }
        if (FRow < 0 || FColumn == 0) {
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        // Selection and EditCell use x for the column and y for the grid's row: track row 2 is y
        // 3.
        state.selected = FGrid->Selection().contains(QPoint(FColumn, FRow + 1));
        // Focused also needs the keyboard focus to be in the grid; active marks the edit point
        // even while the focus is elsewhere.
        state.focused = FGrid->hasFocus() && IsEditPoint();
        state.active = IsEditPoint();
        return state;
    }

    // The cell's place.
    bool isSelected() const override { return isValid() && state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        if (!isValid() || Table() == nullptr) {
            return {};
        }
        return {Table()->Item(-1, FColumn)};
    }
    // A track's name is the header of its row, itself included.
    QList<QAccessibleInterface*> rowHeaderCells() const override {
        if (!isValid() || Table() == nullptr) {
            return {};
        }
        return {Table()->Item(FRow, 0)};
    }
    int columnIndex() const override { return isValid() ? FColumn : -1; }
    int rowIndex() const override { return isValid() ? FRow : -1; }
    int columnExtent() const override { return isValid() ? 1 : 0; }
    int rowExtent() const override { return isValid() ? 1 : 0; }
    QAccessibleInterface* table() const override { return parent(); }

    // A step cell can be made the edit point, as a click on it makes it.
    QStringList actionNames() const override {
        return {QAccessibleActionInterface::setFocusAction()};
    }
    // interface_cast offers this to step cells, so FColumn is at least 1; isValid covers a grid
    // that has gone or shrunk since, and must come before FGrid is used.
    void doAction(const QString& actionName) override {
        if (isValid() && actionName == QAccessibleActionInterface::setFocusAction()) {
            FGrid->setFocus(Qt::OtherFocusReason);
            FGrid->ChooseCellFromOutside(QPoint(FColumn, FRow + 1));
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int Row() const { return FRow; }
    int Column() const { return FColumn; }

  private:
    // The cast relies on the installed factory, which answers a TStringGrid with a
    // TGridAccessible. Callers test for null, which parent gives once the grid is gone.
    TGridAccessible* Table() const { return static_cast<TGridAccessible*>(parent()); }

    bool IsEditPoint() const { return FGrid->EditCell() == QPoint(FColumn, FRow + 1); }

    // Needs a valid item, which text has checked. A step cell's text passes through SpokenText if
    // one is set, otherwise the grid's own text is read as it stands.
    QString Name() const {
        if (FRow < 0) {
            return FColumn == 0 ? TGridAccessible::tr("Track")
                                : TGridAccessible::tr("Step %1").arg(FGrid->Cells(FColumn, 0));
        }
        if (FColumn == 0) {
            return FGrid->RowTitles.value(FRow);
        }
        const QString shown = FGrid->Cells(FColumn, FRow + 1);
        return FGrid->SpokenText ? FGrid->SpokenText(shown) : shown;
    }

    QStringList Marks() const {
        QStringList marks;
        if (FRow < 0 || FColumn == 0) {
            return marks;
        }
        if (IsEditPoint()) {
            marks << TGridAccessible::tr("edit point");
        }
        if (FGrid->Selection().contains(QPoint(FColumn, FRow + 1))) {
            marks << TGridAccessible::tr("selected");
        }
        // A PlayRow below 0 marks the whole play column; otherwise one track plays, and PlayRow 2
        // matches FRow 1.
        if (FGrid->PlayColumn() == FColumn &&
            (FGrid->PlayRow() < 0 || FGrid->PlayRow() == FRow + 1)) {
            marks << TGridAccessible::tr("playing");
        }
        return marks;
    }

    // Becomes null by itself when the grid is destroyed, which the tests above depend on.
    QPointer<TStringGrid> FGrid;
    int FRow;
    int FColumn;
};

} // namespace

TGridAccessible::TGridAccessible(TStringGrid* grid) : TCellTableAccessible(grid) {}

TGridAccessible::~TGridAccessible() {
    for (QAccessible::Id id : std::as_const(FItems)) {
        QAccessible::deleteAccessibleInterface(id);
    }
    if (FNoCell != 0) {
        QAccessible::deleteAccessibleInterface(FNoCell);
    }
}

// The cast holds because the constructor takes nothing but a TStringGrid.
TStringGrid* TGridAccessible::Grid() const {
    return static_cast<TStringGrid*>(widget());
}

// The base class does not offer the table interface, so without this a client would see the table
// role but could not ask for rows and cells.
void* TGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString TGridAccessible::text(QAccessible::Text t) const {
    // A name set on the widget wins over the default one.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        return TGridAccessible::tr("Song");
    }
    return QAccessibleWidget::text(t);
}

int TGridAccessible::columnCount() const {
    return Grid()->ColCount();
}

int TGridAccessible::rowCount() const {
    return Grid()->RowCount() - 1;
}

// The extra row is the column headers: 4 tracks and 10 columns give (4 + 1) * 10 = 50 children.
int TGridAccessible::childCount() const {
    return (rowCount() + 1) * columnCount();
}

QAccessibleInterface* TGridAccessible::Item(int row, int column) const {
    if (row < -1 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return nullptr;
    }
    // Headers take the first indices: with 10 columns, row 2 and column 3 give (2 + 1) * 10 + 3 =
    // 33.
    const int index = (row + 1) * columnCount() + column;
    if (const auto found = FItems.constFind(index); found != FItems.constEnd()) {
        return QAccessible::accessibleInterface(*found);
    }
    auto* item = new TGridItemAccessible(const_cast<TGridAccessible*>(this), row, column);
    // Qt owns the item from here on; the id is what finds and deletes it later.
    FItems.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

QAccessibleInterface* TGridAccessible::child(int index) const {
    if (index < 0 || index >= childCount() || columnCount() == 0) {
        return nullptr;
    }
    // Undoes the numbering in Item: with 10 columns, child 33 is row 33 / 10 - 1 = 2 and column 33
    // % 10 = 3.
    return Item(index / columnCount() - 1, index % columnCount());
}

int TGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const TGridItemAccessible*>(child);
    if (item == nullptr || item->parent() != this || Item(item->Row(), item->Column()) != child) {
        return -1;
    }
    return (item->Row() + 1) * columnCount() + item->Column();
}

QAccessibleInterface* TGridAccessible::childAt(int x, int y) const {
    const QPoint at = Grid()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = Grid()->indexAt(at);
    // indexAt can also find a scrolled-away row for a point above the viewport, where the header
    // lies, so the point must be inside the viewport as well.
    if (index.isValid() && Grid()->viewport()->rect().contains(at)) {
        return Item(index.row(), index.column());
    }
    const QHeaderView* header = Grid()->horizontalHeader();
    const QPoint onHeader = header->viewport()->mapFromGlobal(QPoint(x, y));
    if (header->viewport()->rect().contains(onHeader)) {
        // Right of the last section logicalIndexAt gives -1, which Item turns into null.
        return Item(-1, header->logicalIndexAt(onHeader));
    }
    return nullptr;
}

// A negative x means that there is no edit point. The answer does not depend on whether the grid
// has the keyboard focus.
QAccessibleInterface* TGridAccessible::focusChild() const {
    const QPoint cell = Grid()->EditCell();
    if (cell.x() < 0) {
        return nullptr;
    }
    return Item(cell.y() - 1, cell.x());
}

QAccessibleInterface* TGridAccessible::cellAt(int row, int column) const {
    // Qt's AT-SPI bridge asks the answer for its extents and selection without looking whether
    // there is one: a cell outside the grid is a stand-in that answers "none" to everything.
    QAccessibleInterface* cell = row >= 0 ? Item(row, column) : nullptr;
    if (cell != nullptr) {
        return cell;
    }
    if (FNoCell == 0) {
        FNoCell = QAccessible::registerAccessibleInterface(
            new TGridItemAccessible(const_cast<TGridAccessible*>(this), NoRow, 0));
    }
    return QAccessible::accessibleInterface(FNoCell);
}

// Both edges of the rectangle count: columns 3 to 5 and rows 1 to 2 give 3 * 2 = 6 cells.
int TGridAccessible::selectedCellCount() const {
    const QRect selection = Grid()->Selection();
    return selection.isNull() ? 0 : selection.width() * selection.height();
}

QList<QAccessibleInterface*> TGridAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    const QRect selection = Grid()->Selection();
    if (selection.isNull()) {
        return cells;
    }
    for (int row = selection.top(); row <= selection.bottom(); ++row) {
        for (int column = selection.left(); column <= selection.right(); ++column) {
            // Item gives null for a place outside the grid, and such a place is left out of the
            // list.
            if (QAccessibleInterface* cell = Item(row - 1, column)) {
                cells << cell;
            }
        }
    }
    return cells;
}

// Takes the header's spoken name, so that the description and the header item agree; a column out
// of range gives an empty text.
QString TGridAccessible::columnDescription(int column) const {
    const QAccessibleInterface* header = Item(-1, column);
    return header ? header->text(QAccessible::Name) : QString();
}

QString TGridAccessible::rowDescription(int row) const {
    return Grid()->RowTitles.value(row);
}
