/*
 * Fills a read-only table from pairs of texts and sizes it to them. The order of the sizing
 * matters: column widths come first, then the limit on the second column, then the row heights,
 * which depend on where the text wraps, and last the minimum size, which is summed from all of
 * these.
 */
#include "KeysDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

KeysDialog::KeysDialog(const QList<QPair<QString, QString>>& rows, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Keys"));
    FTable = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    FTable->horizontalHeader()->hide();
    FTable->verticalHeader()->hide();
    FTable->setShowGrid(false);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionMode(QAbstractItemView::NoSelection);
    FTable->setFocusPolicy(Qt::NoFocus);
    FTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int row = 0; row < rows.size(); ++row) {
        auto* keys = new QTableWidgetItem(rows[row].first);
        QFont bold = keys->font();
        bold.setBold(true);
        keys->setFont(bold);
        FTable->setItem(row, 0, keys);
        FTable->setItem(row, 1, new QTableWidgetItem(rows[row].second));
    }
    // Without a parent, the screen of the dialog itself is measured.
    const QScreen* shown = parent != nullptr ? parent->screen() : screen();
    const QSize room = shown->availableGeometry().size() * 3 / 4;
    // The keys on one line each; what they do wrapped where the screen is narrower than the
    // longest line.
    FTable->resizeColumnsToContents();
    const int frame = 2 * FTable->frameWidth();
    const int scrollBar = FTable->verticalScrollBar()->sizeHint().width();
    // On a screen 1920 wide, room is 1440; with a key column of 200, a frame of 2 and a scroll bar
    // of 16, the text may take 1222.
    const int textRoom = room.width() - FTable->columnWidth(0) - frame - scrollBar;
    if (FTable->columnWidth(1) > textRoom) {
        // The lower bound keeps the column usable where textRoom is tiny or negative.
        FTable->setColumnWidth(1, std::max(textRoom, FTable->columnWidth(0)));
    }
    FTable->resizeRowsToContents();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTable);
    layout->addWidget(buttons);

    // Wide enough for both columns beside the scroll bar; as tall as the list, up to most of the
    // screen.
    int height = frame;
    for (int row = 0; row < FTable->rowCount(); ++row) {
        height += FTable->rowHeight(row);
    }
    // The horizontal scroll bar is off, so a narrower table would cut off text that could not be
    // reached.
    FTable->setMinimumWidth(FTable->columnWidth(0) + FTable->columnWidth(1) + frame + scrollBar);
    FTable->setMinimumHeight(std::min(height, room.height()));
}
