#pragma once
// The corner of the menu bar that holds the window's notices side by side. The menu bar sizes
// its corner only when it lays out its menus, so a notice shown, hidden or reworded later would
// keep the size the corner had before (none at the start): the corner has the bar lay out
// again whenever its own layout changes.

#include <QWidget>

class QHBoxLayout;
class QMenuBar;

class NoticeCorner : public QWidget {
  public:
    explicit NoticeCorner(QMenuBar* bar);

    void AddNotice(QWidget* notice);

  protected:
    bool event(QEvent* event) override;

  private:
    QMenuBar* FBar;
    QHBoxLayout* FNotices;
};
