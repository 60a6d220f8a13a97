/*
 * Carries out the block commands of the song window: copy, cut, delete, paste, select all, insert,
 * remove and transpose. Each finds its area from the grid's selection or, without one, from the
 * chosen track and mostly the edit point. Edits of SongPatterns run inside History->Record
 * together with the update of the grid, so one command is one recorded change. Tracks and steps
 * count from 0 but their grid rows and columns from 1, so Selection, SetSelection and ShowSteps
 * convert between the two.
 */
#include "Mainfrm.h"

#include "BlockText.h"
#include "SongBlocks.h"
#include "SongFile.h"
#include "SongHistory.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace {

// Looks up a text that QT_TRANSLATE_NOOP has only marked; the context must be the one given there.
QString Tr(const char* text) {
    return QCoreApplication::translate("BlockCommands", text);
}

// The table holds the English names and each call translates anew, so the name follows the current
// translation. t must be 0..3; it is not checked here.
QString TrackName(int t) {
    static const char* const names[] = {
        QT_TRANSLATE_NOOP("BlockCommands", "Front"), QT_TRANSLATE_NOOP("BlockCommands", "Rear"),
        QT_TRANSLATE_NOOP("BlockCommands", "Left"), QT_TRANSLATE_NOOP("BlockCommands", "Right")};
    return Tr(names[t]);
}

// Why a clipboard text was not pasted, for the notice.
QString PasteRefusal(const BlockTextResult& result) {
    const QString field = QString::fromStdString(result.Text);
    switch (result.Error) {
    case BlockTextError::None:
        break;
    case BlockTextError::Empty:
        return QCoreApplication::translate("BlockCommands",
                                           "Nothing pasted: the clipboard holds no steps");
    case BlockTextError::NotANumber:
        return QCoreApplication::translate("BlockCommands",
                                           "Nothing pasted: \"%1\" in line %2 is not a step value")
            .arg(field)
            .arg(result.Line);
    case BlockTextError::OutOfRange:
        return QCoreApplication::translate("BlockCommands",
                                           "Nothing pasted: %1 in line %2 is outside 0..255")
            .arg(field)
            .arg(result.Line);
    case BlockTextError::UnevenLines:
        return QCoreApplication::translate(
                   "BlockCommands", "Nothing pasted: line %1 has not as many steps as line 1")
            .arg(result.Line);
    case BlockTextError::TooManyLines:
        return QCoreApplication::translate("BlockCommands",
                                           "Nothing pasted: the clipboard holds more than %1 lines")
            .arg(TrackCount);
    case BlockTextError::TooManySteps:
        return QCoreApplication::translate("BlockCommands",
                                           "Nothing pasted: line %1 holds more than %2 steps")
            .arg(result.Line)
            .arg(SongLength);
    }
    // Reached for None, which has nothing to explain; PasteClick asks only after an error.
    return {};
}

} // namespace

void TForm1::CreateBlockCommands() {
    // The grid asks with a row and expects a column, both one more than the song's: for row 1 and
    // a track 0 that ends at step 10 the answer is column 11.
    StringGrid1->OnEndColumn = [](int ARow) { return TrackEnd(SongPatterns, ARow - 1) + 1; };
}

// Gives nothing when the grid has no selection. Rows 2..3 and columns 5..8 become tracks 1..2 and
// steps 4..7, both ends included.
std::optional<StepSelection> TForm1::Selection() const {
    const QRect cells = StringGrid1->Selection();
    if (cells.isNull()) {
        return std::nullopt;
    }
    return StepSelection::Spanning(cells.top() - 1, cells.left() - 1, cells.bottom() - 1,
                                   cells.right() - 1);
}

void TForm1::SetSelection(const std::optional<StepSelection>& selection) {
    if (!selection) {
        // An empty rectangle clears the selection; passing the present cursor back leaves it where
        // it is.
        StringGrid1->SetSelection(QRect(), StringGrid1->Cursor());
        return;
    }
    const QPoint topLeft(selection->FirstStep + 1, selection->FirstTrack + 1);
    StringGrid1->SetSelection(
        QRect(topLeft, QPoint(selection->LastStep + 1, selection->LastTrack + 1)), topLeft);
}

// The selection or, without one, the single step at the edit point. There is no block when no
// track is chosen or the edit point is at or past SongLength, where no step can be taken.
std::optional<StepSelection> TForm1::Block() const {
    if (const auto selection = Selection()) {
        return selection;
    }
    const int t = RadioGroup1->ItemIndex();
    if (t < 0 || t >= TrackCount || EditPoint >= SongLength) {
        return std::nullopt;
    }
    return StepSelection::Cell(t, EditPoint);
}

void TForm1::ShowSteps(const StepSelection& area) {
    for (int t = area.FirstTrack; t <= area.LastTrack; ++t) {
        for (int i = area.FirstStep; i <= area.LastStep; ++i) {
            StringGrid1->SetCells(
                i + 1, t + 1,
                QString::fromStdString(StepText(
                    SongPatterns[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)])));
        }
    }
}

void TForm1::Notice(const QString& text) {
    if (OnNotice) {
        OnNotice(text);
    }
}

void TForm1::CopyClick(QObject*) {
    // Without a block the clipboard keeps what it holds.
    if (const auto block = Block()) {
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(BlockToText(SongPatterns, *block)));
    }
}

void TForm1::CutClick(QObject* Sender) {
    const auto block = Block();
    if (!block) {
        return;
    }
    // The copy comes first, as clearing overwrites the steps it reads.
    CopyClick(Sender);
    History->Record(QCoreApplication::translate("BlockCommands", "Cut"), [&] {
        ClearToRests(SongPatterns, *block);
        ShowAllSteps();
    });
}

void TForm1::ClearClick(QObject*) {
    const auto block = Block();
    if (!block) {
        return;
    }
    History->Record(QCoreApplication::translate("BlockCommands", "Delete"), [&] {
        ClearToRests(SongPatterns, *block);
        ShowAllSteps();
    });
}

// Pastes at the chosen track and edit point; a selection does not set the place.
void TForm1::PasteClick(QObject*) {
    const int t = RadioGroup1->ItemIndex();
    if (t < 0 || t >= TrackCount || EditPoint >= SongLength) {
        return;
    }
    const BlockTextResult parsed =
        ParseBlockText(QGuiApplication::clipboard()->text().toStdString());
    // A text that cannot be parsed is refused before Record, so neither the song nor the history
    // changes.
    if (parsed.Error != BlockTextError::None) {
        Notice(PasteRefusal(parsed));
        return;
    }
    History->Record(QCoreApplication::translate("BlockCommands", "Paste"), [&] {
        const int first = EditPoint;
        const int end = PasteBlock(SongPatterns, parsed.Block, t, first);
        ShowAllSteps();
        SetSelection(std::nullopt);
        // The edit point moves to the step that PasteBlock returns, so a second paste carries on
        // from there.
        EditPoint = static_cast<std::uint8_t>(end);
        Label25->SetCaption(QString::number(EditPoint));
        ShowEditPoint();
    });
}

void TForm1::SelectAllClick(QObject*) {
    const int end = SongEnd(SongPatterns);
    // An empty song has no last step: end - 1 would be -1. With an end of 16 the selection covers
    // steps 0..15 of all tracks.
    if (end == 0) {
        SetSelection(std::nullopt);
        return;
    }
    SetSelection(StepSelection{0, TrackCount - 1, 0, end - 1});
}

// Serves the four insert and remove commands. A selection is the area for both; without one,
// insert works at the edit point and remove on the step before it, like Backspace: at 5, insert
// takes step 5, while remove takes step 4 and leaves the edit point at 4.
void TForm1::InsertOrRemove(bool insert, bool allTracks) {
    const std::optional<StepSelection> selection = Selection();
    std::optional<StepSelection> area = Block();
    if (!selection && !insert) {
        // Without a selection, the step before the edit point goes.
        const int t = RadioGroup1->ItemIndex();
        // Here the edit point may equal SongLength, where Block gives nothing, so that the last
        // step can still be removed; at 0 there is no step before it.
        if (t < 0 || t >= TrackCount || EditPoint == 0 || EditPoint > SongLength) {
            return;
        }
        area = StepSelection::Cell(t, EditPoint - 1);
    }
    if (!area) {
        return;
    }
    // Only the tracks widen; the steps stay those of the selection or the edit point.
    if (allTracks) {
        area->FirstTrack = 0;
        area->LastTrack = TrackCount - 1;
    }
    History->Record(insert ? QCoreApplication::translate("BlockCommands", "Insert Step")
                           : QCoreApplication::translate("BlockCommands", "Remove Step"),
                    [&] {
                        if (insert) {
                            InsertSteps(SongPatterns, *area);
                        } else {
                            RemoveSteps(SongPatterns, *area);
                            SetSelection(std::nullopt);
                            // The edit point goes to where the removed steps began; an insert
                            // leaves both it and the selection alone.
                            EditPoint = static_cast<std::uint8_t>(area->FirstStep);
                            Label25->SetCaption(QString::number(EditPoint));
                            ShowEditPoint();
                        }
                        ShowAllSteps();
                    });
}

void TForm1::InsertClick(QObject*) {
    InsertOrRemove(true, false);
}

void TForm1::InsertAllClick(QObject*) {
    InsertOrRemove(true, true);
}

void TForm1::RemoveClick(QObject*) {
    InsertOrRemove(false, false);
}

void TForm1::RemoveAllClick(QObject*) {
    InsertOrRemove(false, true);
}

// Without a selection the whole chosen track is transposed, not just one step as Block would give,
// so the edit point does not matter.
void TForm1::Transpose(int semitones) {
    std::optional<StepSelection> area = Selection();
    if (!area) {
        const int t = RadioGroup1->ItemIndex();
        if (t < 0 || t >= TrackCount) {
            return;
        }
        area = StepSelection{t, t, 0, SongLength - 1};
    }
    // Declared outside the lambda because the notice needs it afterwards; Record has to run the
    // lambda before it returns.
    TransposeResult result;
    History->Record(QCoreApplication::translate("BlockCommands", "Transpose"), [&] {
        result = TransposeBlock(SongPatterns, *area, semitones);
        ShowSteps(*area);
    });
    if (!result.Done) {
        Notice(QCoreApplication::translate(
                   "BlockCommands", "Not transposed: the note at step %1 of %2 would leave C..e''")
                   .arg(result.Step)
                   .arg(TrackName(result.Track)));
    }
}

void TForm1::SemitoneUpClick(QObject*) {
    Transpose(1);
}

void TForm1::SemitoneDownClick(QObject*) {
    Transpose(-1);
}

void TForm1::OctaveUpClick(QObject*) {
    Transpose(12);
}

void TForm1::OctaveDownClick(QObject*) {
    Transpose(-12);
}
