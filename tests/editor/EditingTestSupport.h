#pragma once
// The fixture of the editing suites (undo, save, the close question, note keys): the window of
// the GUI suites, active, so that its shortcuts work; the song as the user sees it; a folder for
// song files; and answers for the message boxes that the commands open.

#include "EditorTestSupport.h"
#include "FileBytes.h"
#include "SongHistory.h"

#include <QMessageBox>
#include <QTemporaryDir>

#include <ostream>

// Everything of the song that undo puts back: the store, every track cell of the grid, the edit
// point with its label, and the Tone Length text.
struct SongView {
    TSongPatterns Patterns;
    QStringList Cells;
    std::uint8_t EditPoint;
    QString EditPointCaption;
    QString ToneLength;

    bool operator==(const SongView&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SongView& view) {
    out << "edit point " << int(view.EditPoint) << " (" << view.EditPointCaption.toStdString()
        << "), tone length " << view.ToneLength.toStdString() << ", tracks:";
    for (const auto& track : view.Patterns) {
        out << "\n ";
        for (int i = 0; i < 12; ++i) {
            out << ' ' << int(track[static_cast<std::size_t>(i)]);
        }
    }
    return out;
}

class EditingTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        FWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    }

    SongView View() const {
        SongView view{SongPatterns, {}, EditPoint, FForm->Label25->text(), FForm->Edit1->text()};
        for (int r = 1; r <= TrackCount; ++r) {
            for (int c = 1; c < SongLength; ++c) {
                view.Cells << Cell(c, r);
            }
        }
        return view;
    }

    void Undo() { TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_Z)); }

    TSongHistory& History() const { return *FForm->History; }

    // "Save to File" and "Load From File" with path typed into their dialogs.
    void SaveAs(const QString& path) { SaveThroughDialog(*FForm, path); }
    void Load(const QString& path) { LoadThroughDialog(*FForm, path); }

    QString Path(const QString& name) const { return FFolder.filePath(name); }
    static std::string ReadBytes(const QString& path) {
        return testfiles::ReadBytes(path.toStdString());
    }
    static void WriteBytes(const QString& path, const std::string& bytes) {
        testfiles::WriteBytes(path.toStdString(), bytes);
    }

    QTemporaryDir FFolder;
};

// Clicks the button of the message box that is showing, after checking its text.
inline ModalAnswers::Action Answer(const QString& text, QMessageBox::StandardButton button) {
    return [text, button](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr) << "not a message box";
        EXPECT_EQ(box->text(), text);
        box->button(button)->click();
    };
}
