#include "Mainfrm.h"

#include <QCoreApplication>

void TForm1::Button6Click(QObject*) {
    StopRequested = 0;
    for (int i = 0; i < SongLength && StopRequested == 0; ++i) {
        // The track is read afresh at every step: choosing another one while the preview runs
        // goes on there with the next step.
        const int t = RadioGroup1->ItemIndex();
        if (t < 0 || t >= TrackCount)
            break;
        const std::uint8_t v =
            SongPatterns[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
        if (v == EndMark)
            break;
        // Values without a note (only a hand-made file holds them) play as rests.
        ToneGen1->SetFrequency(v < NoteCount ? NoteFrequencies[v] : 0);
        ToneGen1->SetDuration(100);
        Label29->SetCaption(QString::number(i));
        // The generator raises a rest's frequency 0 to its lowest, 20 Hz, which no note has.
        if (ToneGen1->Frequency() != 20)
            ToneGen1->Play();
        // Stop, key clicks, track changes and even a nested preview run here, between steps.
        QCoreApplication::processEvents();
    }
}

void TForm1::Button7Click(QObject*) {
    StopRequested = 1;
}
