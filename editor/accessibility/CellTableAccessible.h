#pragma once
// What the editor's tables share as a screen reader sees them: a table of cells whose rows and
// columns are never selected as a whole (a selection is a block of cells), with no caption or
// summary of their own, whose model changes the view reports itself. The grid and the dialogs'
// tables answer the rest of a table's questions each from what they show.

#include <QAccessibleWidget>

class TCellTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit TCellTableAccessible(QWidget* table) : QAccessibleWidget(table, QAccessible::Table) {}

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}
};
