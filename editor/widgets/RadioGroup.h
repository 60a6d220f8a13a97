#pragma once
// A framed group of radio buttons in one column, of which at most one is selected. ItemIndex is
// the selected item, -1 when none is.

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <functional>
#include <vector>

class TRadioGroup : public QGroupBox {
  public:
    TRadioGroup(const QStringList& items, QWidget* parent);

    int ItemIndex() const { return FButtons.checkedId(); }
    // Selects item index; an index outside the items leaves none selected.
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
    int ItemCount() const { return static_cast<int>(FItems.size()); }

    // Hears of a double click on an item, with its index, after the item has been selected.
    std::function<void(int index)> OnItemDoubleClick;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ArrangeButtons();

    QButtonGroup FButtons;
    std::vector<QRadioButton*> FItems;
};
