/*
 * Turns changes of the song into undo steps by comparing it before and after. Record captures a
 * state on each side of the handler and pushes a TSongChange when they differ; undo and redo hand
 * one of the two states to Restore. The song itself is in SongPatterns, SongSounds and EditPoint,
 * shared with the form. FToneLength holds the text last accounted for, and comparing it with the
 * box shows what has been typed since.
 */
#include "SongHistory.h"

#include "Mainfrm.h"
#include "SongFile.h"

#include <QUndoCommand>
#include <utility>

namespace {

class TSongChange : public QUndoCommand {
  public:
    TSongChange(TSongHistory& history, const QString& text, TSongState before, TSongState after,
                int joinId = -1)
        : QUndoCommand(text), FHistory(history), FBefore(std::move(before)),
          FAfter(std::move(after)), FToneLength(FBefore.ToneLength != FAfter.ToneLength),
          FFileName(FBefore.FileName != FAfter.FileName), FJoinId(joinId) {}

    // The stack joins two steps whose id is the same and not -1.
    int id() const override { return FJoinId; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = dynamic_cast<const TSongChange*>(other);
        // A step that changes the Tone Length or the file cannot join, because the flags of this
        // one are fixed and Restore would leave that part out.
        if (next == nullptr || next->FJoinId != FJoinId || next->FToneLength || next->FFileName) {
            return false;
        }
        // FBefore stays that of the first step, so one undo takes back all the joined ones.
        FAfter = next->FAfter;
        setText(QObject::tr("Chord"));
        return true;
    }

    void undo() override { FHistory.Restore(FBefore, FToneLength, FFileName); }
    void redo() override {
        // The change has already been made when it is pushed.
        if (FMade) {
            FMade = false;
            return;
        }
        FHistory.Restore(FAfter, FToneLength, FFileName);
    }

  private:
    TSongHistory& FHistory;
    const TSongState FBefore;
    TSongState FAfter;
    // Only a load or a typed Tone Length changes the text; other steps leave whatever was typed
    // since. Only a load changes the file; a save between steps is no step and stays.
    const bool FToneLength;
    const bool FFileName;
    const int FJoinId;
    // Makes the first redo do nothing, the one that QUndoStack::push calls itself.
    bool FMade = true;
};

} // namespace

TSongHistory::TSongHistory(TForm1& form)
    : QObject(&form), FForm(form), FToneLength(form.Edit1->text()) {
    // Has to come while the stack is still empty; Qt ignores the limit otherwise.
    FStack.setUndoLimit(UndoLimit);
    connect(FForm.Edit1, &QLineEdit::editingFinished, this, &TSongHistory::RecordTypedToneLength);
}

bool TSongHistory::IsClean() const {
    // Text still being typed is no step yet, so the stack alone would report the song as clean.
    return FStack.isClean() && FForm.Edit1->text() == FToneLength;
}

void TSongHistory::RecordTypedToneLength() {
    // While a change is being recorded, a new text in the box belongs to that change's step.
    if (FRecording || FForm.Edit1->text() == FToneLength) {
        return;
    }
    TSongState before = Capture();
    // The box already shows the new text, so the old one is put in by hand: after "40" is
    // overtyped with "50", before holds "40" and after "50".
    before.ToneLength = FToneLength;
    TSongState after = Capture();
    FToneLength = after.ToneLength;
    FStack.push(
        new TSongChange(*this, QObject::tr("Tone Length"), std::move(before), std::move(after)));
}

void TSongHistory::Record(const QString& text, const std::function<void()>& change, int joinId) {
    if (FRecording) {
        change();
        return;
    }
    // What was typed into the Tone Length box before this change is a step of its own.
    RecordTypedToneLength();
    // Set only now, since RecordTypedToneLength does nothing while it is set.
    FRecording = true;
    TSongState before = Capture();
    const auto push = [&] {
        // Cleared on the way of an exception too; left set, it would make later changes run
        // without being recorded.
        FRecording = false;
        TSongState after = Capture();
        FToneLength = after.ToneLength;
        // The edit point and the selection are not compared: moving them alone makes no step.
        if (after.Patterns != before.Patterns || after.Sounds != before.Sounds ||
            after.ToneLength != before.ToneLength || after.FileName != before.FileName) {
            FStack.push(new TSongChange(*this, text, std::move(before), std::move(after), joinId));
        }
    };
    try {
        change();
    } catch (...) {
        push();
        throw;
    }
    push();
}

void TSongHistory::SetFileName(const std::string& path) {
    if (path == FFileName) {
        return;
    }
    FFileName = path;
    if (OnFileName) {
        OnFileName();
    }
}

void TSongHistory::SetSaved(const std::string& path) {
    // A Tone Length typed and saved at once belongs to the saved song.
    RecordTypedToneLength();
    SetFileName(path);
    FToneLength = FForm.Edit1->text();
    ++FSaveCount;
    // Comes after the typed Tone Length was pushed, as a step pushed later would make the stack
    // unclean again.
    FStack.setClean();
}

TSongState TSongHistory::Capture() const {
    return {SongPatterns,
            SongSounds,
            EditPoint,
            FForm.Label25->Caption(),
            FForm.Edit1->text(),
            FFileName,
            FForm.StringGrid1->Selection(),
            FForm.StringGrid1->Anchor()};
}

void TSongHistory::Restore(const TSongState& state, bool withToneLength, bool withFileName) {
    if (withFileName) {
        SetFileName(state.FileName);
    }
    for (int t = 0; t < TrackCount; ++t) {
        for (int i = 0; i < StepCount; ++i) {
            std::uint8_t& step =
                SongPatterns[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
            const std::uint8_t value =
                state.Patterns[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
            // Steps that are already right are skipped, so only the grid cells that differ are
            // written.
            if (step == value) {
                continue;
            }
            step = value;
            // Steps and tracks count from 0, their cells from 1: step 0 of track 2 is column 1,
            // row 3.
            FForm.StringGrid1->SetCells(i + 1, t + 1, QString::fromStdString(StepText(value)));
        }
    }
    SongSounds = state.Sounds;
    EditPoint = state.EditPoint;
    FForm.Label25->SetCaption(state.EditPointCaption);
    FForm.ShowEditPoint();
    FForm.StringGrid1->SetSelection(state.Selection, state.Anchor);
    if (withToneLength) {
        FForm.Edit1->setText(state.ToneLength);
        // Follows the box, or the restored text would pass for newly typed and become a step.
        FToneLength = state.ToneLength;
    }
}
