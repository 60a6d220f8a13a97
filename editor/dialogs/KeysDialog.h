#pragma once
// Help > Keys: every key of the window in a table of two columns, the keys and what they do,
// each column as wide as its widest cell, scrolled where the list is taller than the screen.

#include <QCoreApplication>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QTableWidget;

class KeysDialog : public QDialog {
    // The texts' context in the translations is the class's own name.
    Q_DECLARE_TR_FUNCTIONS(KeysDialog)

  public:
    KeysDialog(const QList<QPair<QString, QString>>& rows, QWidget* parent);

    QTableWidget* Table() const { return FTable; }

  private:
    QTableWidget* FTable;
};
