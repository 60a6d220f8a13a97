/*
 * Opens the sound dialog for the track chosen in the radio group and stores its result in
 * SongSounds as one undoable step, only when the dialog is accepted.
 */
#include "Mainfrm.h"

#include "NoteImages.h"
#include "SongHistory.h"
#include "TrackSoundDialog.h"

void TForm1::TrackSoundClick(QObject*) {
    const int t = RadioGroup1->ItemIndex();
    // An index outside the tracks, such as -1, ends here, before the cast to an unsigned
    // subscript.
    if (t < 0 || t >= TrackCount) {
        return;
    }
    const auto track = static_cast<std::size_t>(t);
    TTrackSoundDialog dialog(SongSounds[track], RadioGroup1->Item(t)->text(), this);
    dialog.OnTry = [this](const TrackSound& sound) {
        PlayInSound(sound, TTrackSoundDialog::ShownNote, StepDuration);
    };
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    History->Record(tr("Track Sound"), [&] { SongSounds[track] = dialog.Sound(); });
}
