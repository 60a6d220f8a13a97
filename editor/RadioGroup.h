#pragma once
// A framed group of radio buttons in one column, of which at most one is selected. ItemIndex is
// the selected item, -1 when none is.

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <vector>

class TRadioGroup : public QGroupBox {
  public:
    TRadioGroup(const QStringList& items, QWidget* parent);

    int ItemIndex() const { return FButtons.checkedId(); }
    // Selects item index; an index outside the items leaves none selected.
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
    int ItemCount() const { return static_cast<int>(FItems.size()); }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ArrangeButtons();

    QButtonGroup FButtons;
    std::vector<QRadioButton*> FItems;
};
