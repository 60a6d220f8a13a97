#include "Mainfrm.h"

#include "NoteImages.h"
#include "TrackSoundLayout.h"

#include <QCoreApplication>

void TForm1::Button6Click(QObject*) {
    PlayTrackFrom(0);
}

void TForm1::PlayTrackFromHereClick(QObject*) {
    PlayTrackFrom(EditPoint);
}

void TForm1::PlayTrackFrom(int first) {
    SongPlayer1->Stop();
    StopRequested = 0;
    // Counted until the preview returns, also when an error ends it.
    struct Running {
        int& Count;
        explicit Running(int& c) : Count(c) { ++Count; }
        ~Running() { --Count; }
    } running(FPreviewsRunning);
    for (int i = first; i < SongLength && StopRequested == 0; ++i) {
        // The track is read afresh at every step: choosing another one while the preview runs
        // goes on there with the next step.
        const int t = RadioGroup1->ItemIndex();
        if (t < 0 || t >= TrackCount) {
            break;
        }
        const std::uint8_t v =
            SongPatterns[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
        if (v == EndMark) {
            break;
        }
        // Values without a note (only a hand-made file holds them) play as rests.
        ToneGen1->SetFrequency(StepFrequency(v));
        ToneGen1->SetDuration(100);
        const bool sounds = IsNote(v);
        // A note blocks the thread while it sounds, so its step is marked and painted first; a
        // rest takes no time, and only its number is shown.
        if (sounds) {
            ShowPlayStep(i, t, true);
            PlayInTrackSound(t, v, StepDuration);
        } else {
            Label29->SetCaption(QString::number(i));
        }
        // Stop, key clicks, track changes and even a nested preview run here, between steps.
        QCoreApplication::processEvents();
    }
    // A song started meanwhile shows its own step.
    if (!SongPlayer1->IsPlaying()) {
        ShowPlayStep(-1, -1, false);
    }
}

void TForm1::PlayInTrackSound(int t, std::uint8_t note, std::int16_t ms) {
    PlayInSound(t >= 0 && t < TrackCount ? SongSounds[static_cast<std::size_t>(t)] : TrackSound{},
                note, ms);
}

void TForm1::PlayInSound(const TrackSound& sound, std::uint8_t note, std::int16_t ms) {
    PlayNote(*ToneGen1, sound, note, ms);
}

void TForm1::Button7Click(QObject*) {
    StopRequested = 1;
    SongPlayer1->Stop();
}

void TForm1::PlaySongClick(QObject*) {
    StopRequested = 1;
    SongPlayer1->Play();
}

void TForm1::PlaySongFromHereClick(QObject*) {
    StopRequested = 1;
    SongPlayer1->PlayFrom(EditPoint);
}

void TForm1::PlaySelectionClick(QObject* Sender) {
    const std::optional<StepSelection> selection = Selection();
    if (!selection) {
        PlaySongFromHereClick(Sender);
        return;
    }
    StopRequested = 1;
    // The selection's steps in all four tracks, whichever tracks it covers.
    SongPlayer1->PlaySteps(selection->FirstStep, selection->LastStep);
}

void TForm1::PlayOrStopClick(QObject* Sender) {
    if (SongPlayer1->IsPlaying() || FPreviewsRunning > 0) {
        Button7Click(Sender);
    } else {
        PlaySongFromHereClick(Sender);
    }
}

void TForm1::ShowPlayStep(int i, int t, bool paintNow) {
    StringGrid1->SetPlayCell(i < 0 ? -1 : i + 1, t < 0 ? -1 : t + 1);
    if (i >= 0) {
        Label29->SetCaption(QString::number(i));
    }
    if (paintNow) {
        Label29->repaint();
        StringGrid1->viewport()->repaint();
    }
}

void TForm1::ShowEditPoint() {
    const int t = RadioGroup1->ItemIndex();
    StringGrid1->SetEditCell(EditPoint + 1, t < 0 ? -1 : t + 1);
}
