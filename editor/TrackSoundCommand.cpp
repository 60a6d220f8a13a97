/*
 * Edits the chosen track's sound in a modal dialog and stores the accepted result through the
 * history, so cancelling leaves the song as it was.
 */
#include "Mainfrm.h"

#include "SongHistory.h"
#include "TrackSoundDialog.h"

void TForm1::TrackSoundClick(QObject*) {
    const int t = RadioGroup1->ItemIndex();
    if (t < 0 || t >= TrackCount)
        return;
    // Fixed before the dialog runs, so the result goes to the track it was opened for.
    const auto track = static_cast<std::size_t>(t);
    TTrackSoundDialog dialog(SongSounds[track], RadioGroup1->Item(t)->text(), this);
    dialog.OnTry = [this](const TrackSound& sound) {
        ToneGen1->SetFrequency(NoteFrequencies[TTrackSoundDialog::ShownNote]);
        ToneGen1->SetDuration(100);
        PlayInSound(sound);
    };
    if (dialog.exec() != QDialog::Accepted)
        return;
    History->Record(tr("Track Sound"), [&] { SongSounds[track] = dialog.Sound(); });
}
