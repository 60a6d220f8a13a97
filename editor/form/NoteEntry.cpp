#include "Mainfrm.h"

#include "HandlerGuard.h"
#include "SongBlocks.h"
#include "SongHistory.h"

#include <algorithm>

namespace {

// m * 100 ms, limited to the generator's 16-bit duration: a multiplier beyond +-327 sounds for
// the longest or the shortest time the generator allows.
std::int16_t PreviewDuration(std::int32_t m) {
    const std::int64_t duration = std::int64_t{m} * 100;
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(duration, INT16_MIN, INT16_MAX));
}

// After 256 passes the edit point has visited every step once, so any further pass writes what
// is already there.
constexpr std::int32_t DistinctPasses = 256;

} // namespace

void TForm1::addTone(std::uint8_t i, const QString& s) {
    const std::int32_t m = CSpinEdit1->Value();
    if (m == 0) {
        return;
    }
    ToneGen1->SetFrequency(StepFrequency(i));
    ToneGen1->SetDuration(PreviewDuration(m));
    if (IsNote(i)) {
        SoundEntry(RadioGroup1->ItemIndex(), i, PreviewDuration(m));
    }

    const std::int32_t passes = std::min(m, DistinctPasses);
    bool wrote = false;
    for (std::int32_t pass = 0; pass < passes; ++pass) {
        const int t = RadioGroup1->ItemIndex();
        if (t >= 0 && t < TrackCount) {
            WriteStep(t, i, s);
            EditPoint = static_cast<std::uint8_t>(EditPoint + 1);
            wrote = true;
        }
        Label25->SetCaption(QString::number(EditPoint));
    }
    if (wrote && m > passes) {
        EditPoint = static_cast<std::uint8_t>(EditPoint + (m - passes) % 256);
        Label25->SetCaption(QString::number(EditPoint));
    }
    ShowEditPoint();
}

void TForm1::WriteStepAt(int t, std::uint8_t at, std::uint8_t i, const QString& s) {
    // Step 255 does not exist: an entry there writes nothing and only moves on to 0.
    if (at >= StepCount) {
        return;
    }
    const int column = at + 1;
    // Where the shortest track ends: a note past it lengthens the tracks up to the step.
    int firstEnd = SongLength;
    for (int u = 0; u < TrackCount; ++u) {
        firstEnd = std::min(firstEnd, TrackEnd(SongPatterns, u));
    }
    SongPatterns[static_cast<std::size_t>(t)][at] = i;
    StringGrid1->SetCells(column, t + 1, s);
    for (int u = 0; u < TrackCount; ++u) {
        std::uint8_t& step = SongPatterns[static_cast<std::size_t>(u)][at];
        if (u != t && step == EndMark) {
            step = RestStep;
            StringGrid1->SetCells(column, u + 1, QStringLiteral("0"));
        }
    }
    // The end marks between a track's end and the note become rests: the track ends at its first
    // end mark, so the note would be lost after it.
    if (CloseTrackGaps(SongPatterns) && firstEnd < at) {
        ShowSteps({0, TrackCount - 1, firstEnd, std::min<int>(at, SongLength) - 1});
    }
}

void TForm1::SoundEntry(int t, std::uint8_t i, std::int16_t ms) {
    if (!FSoundAtOnce) {
        PlayInTrackSound(t, i, ms);
        return;
    }
    // Played asynchronously, the note replaces the one before it at once (unless that one was a
    // click's, which plays out whole first) and the window goes on.
    struct TAsyncPlay {
        TToneGen& ToneGen;
        explicit TAsyncPlay(TToneGen& toneGen) : ToneGen(toneGen) { ToneGen.SetAsync(tgTrue); }
        ~TAsyncPlay() { ToneGen.SetAsync(tgFalse); }
    } async(*ToneGen1);
    PlayInTrackSound(t, i, ms);
}

int TForm1::EntrySoundMs() const {
    // The generator takes 10 ms at the least.
    return std::max<int>(PreviewDuration(CSpinEdit1->Value()), 10);
}

void TForm1::EnterNote(std::uint8_t i, int joinId) {
    const QString name =
        QString::fromUtf8(NoteNames[i].data(), static_cast<qsizetype>(NoteNames[i].size()));
    History->Record(
        i == RestStep ? tr("Pause") : tr("Note %1").arg(name),
        [&] {
            // Typing goes on from the edit point, not from a block chosen before.
            StringGrid1->SetSelection(QRect(), StringGrid1->Cursor());
            addTone(i, name);
        },
        joinId);
}

void TForm1::EnterNoteAtOnce(std::uint8_t i, int joinId) {
    if (i == RestStep) {
        RunHandler([&] { EnterNote(i, joinId); });
        return;
    }
    if (i >= NoteCount) {
        return;
    }
    if (CSpinEdit1->Value() != 0) {
        Key(i)->Flash(EntrySoundMs());
    }
    const bool outer = FSoundAtOnce;
    FSoundAtOnce = true;
    RunHandler([&] { EnterNote(i, joinId); });
    FSoundAtOnce = outer;
}

void TForm1::JoinChord(std::uint8_t i, int t, std::uint8_t step, int joinId) {
    const std::int32_t m = CSpinEdit1->Value();
    if (m == 0 || i < 1 || i >= NoteCount || t < 0 || t >= TrackCount) {
        return;
    }
    const QString name =
        QString::fromUtf8(NoteNames[i].data(), static_cast<qsizetype>(NoteNames[i].size()));
    Key(i)->Flash(EntrySoundMs());
    const bool outer = FSoundAtOnce;
    FSoundAtOnce = true;
    RunHandler([&] {
        History->Record(
            tr("Note %1").arg(name),
            [&] {
                ToneGen1->SetFrequency(StepFrequency(i));
                ToneGen1->SetDuration(PreviewDuration(m));
                SoundEntry(t, i, PreviewDuration(m));
                // The steps the chord's first note filled, counted as addTone counts them.
                const std::int32_t passes = std::min(m, DistinctPasses);
                for (std::int32_t pass = 0; pass < passes; ++pass) {
                    WriteStepAt(t, static_cast<std::uint8_t>(step + pass), i, name);
                }
            },
            joinId);
    });
    FSoundAtOnce = outer;
}

void TForm1::Button1Click(QObject*) {
    EnterNote(RestStep);
}
