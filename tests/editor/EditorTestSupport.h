#pragma once
// The fixture of the GUI suites: a fresh main window with its TForm1 on the offscreen screen, the
// module-level song state reset to what a new process has, and the error box replaced by a list of
// messages.

#include "Application.h"
#include "MainWindow.h"
#include "SongHistory.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SongPatterns = {};
        SongSounds = {};
        EditPoint = 0;
        StopRequested = 0;
        TApplication::ErrorHook = [this](const QString& message) { FErrors << message; };
        FWindow = std::make_unique<MainWindow>();
        FForm = FWindow->Form();
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    void TearDown() override {
        FForm = nullptr;
        FWindow.reset();
        TApplication::ErrorHook = nullptr;
    }

    QString Cell(int ACol, int ARow) const { return FForm->StringGrid1->Cells(ACol, ARow); }

    // A left click well inside the key, below the black keys for a white one.
    static QPoint InsideKey(const TKeyPanel* key) { return {12, key->height() - 30}; }
    void ClickKey(TKeyPanel* key) { QTest::mouseClick(key, Qt::LeftButton, {}, InsideKey(key)); }

    // A left click on the centre of a track cell, scrolled into view first.
    void ClickCell(int ACol, int ARow) {
        TStringGrid* grid = FForm->StringGrid1;
        const QModelIndex index = grid->model()->index(ARow - 1, ACol);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }

    void SetMultiplier(std::int32_t m) { FForm->CSpinEdit1->SetValue(m); }

    // A key typed into the window, as a user types it, once the window is active again. When a
    // dialog closes, the offscreen screen gives the window neither its activation nor its focus
    // back (the focus stays with the hidden dialog, and shortcuts go there), where a desktop
    // gives both back: here the test gives them back, the focus to the grid.
    void TypeKeys(const QKeySequence& keys) {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        const auto inWindow = [this](QWidget* widget) {
            return widget != nullptr && widget->window() == FWindow.get();
        };
        if (QApplication::activeWindow() != FWindow.get() || !inWindow(FWindow->focusWidget()) ||
            QGuiApplication::focusWindow() != FWindow->windowHandle()) {
            FWindow->windowHandle()->requestActivate();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return QGuiApplication::focusWindow() == FWindow->windowHandle(); }));
            QApplication::setActiveWindow(FWindow.get());
            FForm->StringGrid1->setFocus();
            ASSERT_TRUE(inWindow(FWindow->focusWidget()));
            ASSERT_TRUE(inWindow(QApplication::focusWidget()));
        }
        QTest::keySequence(FWindow->windowHandle(), keys);
    }

    std::unique_ptr<MainWindow> FWindow;
    // The window's form.
    TForm1* FForm = nullptr;
    QStringList FErrors;
};

// Answers the modal dialogs that open while it lives, one action per dialog in the order they
// appear. An action is repeated every few polls while its dialog stays open (a file dialog that
// is still reading its folder may replace a name typed too early). Actions that are left over
// when it dies count as a failure.
class ModalAnswers {
  public:
    using Action = std::function<void(QWidget* dialog)>;

    explicit ModalAnswers(std::deque<Action> actions) : FActions(std::move(actions)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(10);
    }
    ~ModalAnswers() {
        // Counts the last dialog as answered once it has closed.
        Poll();
        EXPECT_TRUE(FActions.empty()) << FActions.size() << " dialogs never opened";
    }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

  private:
    void Poll() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog != FCurrent) {
            // The dialog that was answered has closed.
            if (FCurrent != nullptr && !FActions.empty()) {
                FActions.pop_front();
            }
            FCurrent = dialog;
            FPolls = 0;
        }
        if (FCurrent == nullptr || FActions.empty()) {
            return;
        }
        if (FPolls++ % 30 == 0) {
            const Action action = FActions.front();
            action(FCurrent);
        }
    }

    std::deque<Action> FActions;
    QTimer FTimer;
    QWidget* FCurrent = nullptr;
    int FPolls = 0;
};

// Types path into the name field of a file dialog and accepts it.
inline ModalAnswers::Action TypeFileName(const QString& path) {
    return [path](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(fileDialog, nullptr) << "not a file dialog";
        auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Without focus in the name field the dialog puts the names of the files it selects
        // while completing into the field; try again at a later poll.
        fileDialog->activateWindow();
        if (!QTest::qWaitForWindowActive(fileDialog, 1000)) {
            return;
        }
        name->setFocus();
        if (!name->hasFocus()) {
            return;
        }
        name->clear();
        QTest::keyClicks(name, path);
        // Completing a typed path may still select the folders on its way.
        for (QAbstractItemView* view : fileDialog->findChildren<QAbstractItemView*>()) {
            if (view->selectionModel() != nullptr) {
                view->selectionModel()->clearSelection();
            }
        }
        static_cast<QDialog*>(fileDialog)->accept();
    };
}

// "Save to File" and "Load From File" of form with path typed into their dialogs.
inline void SaveThroughDialog(TForm1& form, const QString& path) {
    ModalAnswers answers({TypeFileName(path)});
    QTest::mouseClick(form.Button2, Qt::LeftButton);
}
// Presses button of the message box that is showing.
inline ModalAnswers::Action PressButton(QMessageBox::StandardButton button) {
    return [button](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr) << "not a message box";
        box->button(button)->click();
    };
}

// "Load From File" of path; a song with unsaved changes is discarded at the question first.
inline void LoadThroughDialog(TForm1& form, const QString& path) {
    std::deque<ModalAnswers::Action> actions{TypeFileName(path)};
    if (!form.History->IsClean()) {
        actions.push_front(PressButton(QMessageBox::Discard));
    }
    ModalAnswers answers(std::move(actions));
    QTest::mouseClick(form.Button3, Qt::LeftButton);
}

inline ModalAnswers::Action CancelDialog() {
    return [](QWidget* dialog) {
        auto* modal = qobject_cast<QDialog*>(dialog);
        ASSERT_NE(modal, nullptr);
        modal->reject();
    };
}
