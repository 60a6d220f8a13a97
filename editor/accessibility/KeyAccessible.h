#pragma once
// An on-screen key as a screen reader sees it: a button named by its note, described by the
// computer key that enters it, whose press action runs what a click on it runs.

#include <QAccessibleWidget>

class TKeyPanel;

class TKeyAccessible : public QAccessibleWidget {
  public:
    explicit TKeyAccessible(TKeyPanel* key);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;
};
