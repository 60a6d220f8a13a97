// Mute and solo: the tracks Play Song sounds, chosen while listening. They change no step of
// the song, so they take no step of the history and the file and the recovery copy never see
// them.

#include "Mainfrm.h"

namespace {

// The mark beside a track's name: "S" soloed, else "M" muted. One letter after a thin space, as
// the group has room for no more ("Right M" with a whole space is a pixel too wide in DejaVu
// Sans); a track both soloed and muted is heard, so its solo is what shows.
QString MarkedName(const QString& name, bool muted, bool soloed) {
    const QChar thinSpace(0x2009);
    if (soloed) {
        return name + thinSpace + QLatin1Char('S');
    }
    if (muted) {
        return name + thinSpace + QLatin1Char('M');
    }
    return name;
}

} // namespace

void TForm1::MuteTrackClick(QObject*) {
    const int t = RadioGroup1->ItemIndex();
    if (t < 0 || t >= TrackCount) {
        return;
    }
    Muted.flip(static_cast<std::size_t>(t));
    ShowListening();
}

void TForm1::SoloTrackClick(QObject*) {
    const int t = RadioGroup1->ItemIndex();
    if (t < 0 || t >= TrackCount) {
        return;
    }
    Soloed.flip(static_cast<std::size_t>(t));
    ShowListening();
}

void TForm1::ShowListening() {
    static const char* const names[TrackCount] = {"Front", "Rear", "Left", "Right"};
    const HeardTracks heard = Heard();
    for (std::size_t t = 0; t < TrackCount; ++t) {
        RadioGroup1->Item(static_cast<int>(t))
            ->setText(MarkedName(QString::fromLatin1(names[t]), Muted[t], Soloed[t]));
        StringGrid1->SetRowDimmed(static_cast<int>(t) + 1, !heard[t]);
    }
    SongPlayer1->SetHeard(heard);
}
