/*
 * Creates the window's history, tracker keys and close question, and ends a track at the edit
 * point. CreateEditCommands must run before any command that uses History.
 */
#include "Mainfrm.h"

#include "CloseQuestion.h"
#include "SongHistory.h"
#include "TrackerKeys.h"

void TForm1::CreateEditCommands() {
    History = new TSongHistory(*this);
    TrackerKeys = new TTrackerKeys(*this);
    new TCloseQuestion(*this);
}

void TForm1::EndTrackClick(QObject*) {
    History->Record(tr("End the Track"), [this] {
        const int t = RadioGroup1->ItemIndex();
        // Step 255 does not exist, so there is nothing to end.
        if (t < 0 || t >= TrackCount || EditPoint >= StepCount) {
            return;
        }
        // With the edit point at 10, steps 0..9 stay and all later ones become EndMark.
        for (int i = EditPoint; i < StepCount; ++i) {
            SongPatterns[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = EndMark;
            StringGrid1->SetCells(i + 1, t + 1, QStringLiteral("255"));
        }
    });
}
