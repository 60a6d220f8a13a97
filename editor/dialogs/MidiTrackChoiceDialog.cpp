/*
 * Shows the note tracks of a MIDI file in a table and lets each track of the song pick one of them
 * in a combo box. The boxes hold the choice: Choice reads it from them, and ShowChoice writes it
 * back into the table's last column whenever a box changes. A row of the table, an index into
 * FTracks and a value of the choice are the same number, while a box's index is one higher because
 * of its "No track" entry. The text functions are shared with the report of the import.
 */
#include "MidiTrackChoiceDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The order must match the header labels in the constructor, and SongColumn must stay last, as
// SongColumn + 1 is the number of columns.
enum Column { TrackColumn, NameColumn, ChannelColumn, NotesColumn, InstrumentColumn, SongColumn };

// t must be from 0 to 3; it is not checked. The order is that of the labels in the constructor and
// of the entries of TMidiTrackChoice.
QString SongTrackName(int t) {
    const QString names[] = {QObject::tr("Front"), QObject::tr("Rear"), QObject::tr("Left"),
                             QObject::tr("Right")};
    return names[t];
}

// Channels count from 0 in the data and from 1 on the screen: Channel 0 is shown as "1".
QString ChannelText(const TMidiNoteTrack& track) {
    return track.Drums() ? QObject::tr("%1 (drums)").arg(track.Channel + 1)
                         : QString::number(track.Channel + 1);
}

QTableWidgetItem* Cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return item;
}

} // namespace

// The bytes are tried as UTF-8 and, on any error, read again as Latin-1, which has a character for
// each byte and so cannot fail. "Caf" followed by the single byte E9 is not valid UTF-8 and
// becomes "Café". Stateless makes a sequence cut off at the end count as an error instead of
// waiting for more bytes.
QString MidiText(const std::string& bytes) {
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(raw);
    return utf8.hasError() ? QString::fromLatin1(raw) : text;
}

QString MidiNoteTrackName(const TMidiNoteTrack& track) {
    const auto number = static_cast<qulonglong>(track.Track) + 1;
    if (track.Name.empty()) {
        return QObject::tr("track %1, channel %2").arg(number).arg(ChannelText(track));
    }
    // Name and channel are filled in by one call, so a "%3" within a track's name is kept as text
    // and not taken for the channel's place.
    return QObject::tr("track %1 \"%2\", channel %3")
        .arg(number)
        .arg(MidiText(track.Name), ChannelText(track));
}

// Track 1 named "Bass" on Channel 2 with 17 notes gives: track 2 "Bass", channel 3: 17 notes.
QString MidiNoteTrackNotes(const TMidiNoteTrack& track) {
    return track.Notes == 1
               ? QObject::tr("%1: 1 note").arg(MidiNoteTrackName(track))
               : QObject::tr("%1: %2 notes").arg(MidiNoteTrackName(track)).arg(track.Notes);
}

MidiTrackChoiceDialog::MidiTrackChoiceDialog(const QString& fileName,
                                             std::vector<TMidiNoteTrack> tracks,
                                             const TMidiTrackChoice& choice, QWidget* parent)
    : QDialog(parent), FTracks(std::move(tracks)) {
    setWindowTitle(tr("Import MIDI"));
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(
        tr("\"%1\" holds %2 note tracks. Choose the one that each track of the song takes; "
           "drums (channel 10) are left out unless you choose them.")
            .arg(fileName)
            .arg(FTracks.size()),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    FTable = new QTableWidget(static_cast<int>(FTracks.size()), SongColumn + 1, this);
    FTable->setObjectName(QStringLiteral("MidiTrackTable"));
    FTable->setAccessibleName(tr("Note tracks of the file"));
    FTable->setHorizontalHeaderLabels(
        {tr("Track"), tr("Name"), tr("Channel"), tr("Notes"), tr("Instrument"), tr("Song track")});
    FTable->verticalHeader()->hide();
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the boxes instead of going from cell to cell.
    FTable->setTabKeyNavigation(false);
    FTable->setWordWrap(false);
    for (std::size_t n = 0; n < FTracks.size(); ++n) {
        const TMidiNoteTrack& track = FTracks[n];
        const int row = static_cast<int>(n);
        FTable->setItem(row, TrackColumn,
                        Cell(QString::number(static_cast<qulonglong>(track.Track) + 1), true));
        FTable->setItem(row, NameColumn, Cell(MidiText(track.Name)));
        FTable->setItem(row, ChannelColumn, Cell(ChannelText(track), true));
        FTable->setItem(row, NotesColumn, Cell(QString::number(track.Notes), true));
        FTable->setItem(row, InstrumentColumn, Cell(MidiText(track.Instrument)));
        // The cell has to exist although it is still empty: ShowChoice sets its text without
        // testing for a null item.
        FTable->setItem(row, SongColumn, Cell(QString()));
    }
    FTable->horizontalHeader()->setStretchLastSection(true);
    auto* tableLabel = new QLabel(tr("&Note tracks of the file:"), this);
    tableLabel->setBuddy(FTable);
    layout->addWidget(tableLabel);
    layout->addWidget(FTable, 1);

    auto* form = new QFormLayout;
    // "Right" has its shortcut on the i, since "Rear" already uses the R.
    const QString labels[] = {tr("&Front:"), tr("&Rear:"), tr("&Left:"), tr("R&ight:")};
    for (int t = 0; t < TrackCount; ++t) {
        auto* box = new QComboBox(this);
        // Wide enough for a track of a long name, without following a name of any length.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(48);
        box->setObjectName(SongTrackName(t) + QStringLiteral("Track"));
        box->setAccessibleName(SongTrackName(t));
        box->setAccessibleDescription(
            tr("The note track of the file that %1 takes").arg(SongTrackName(t)));
        // Takes index 0, so note track n of FTracks stands at index n + 1.
        box->addItem(tr("No track: left empty"));
        for (const TMidiNoteTrack& track : FTracks) {
            box->addItem(MidiNoteTrackNotes(track));
        }
        const int chosen = choice[static_cast<std::size_t>(t)];
        // With five note tracks, a choice of 2 selects index 3, while -1 or 5 lies outside the
        // list and selects "No track".
        box->setCurrentIndex(chosen >= 0 && chosen < static_cast<int>(FTracks.size()) ? chosen + 1
                                                                                      : 0);
        // Connected after the first selection is set; otherwise ShowChoice could run while later
        // entries of FBoxes are not yet filled, and Choice reads them all.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { ShowChoice(); });
        FBoxes[static_cast<std::size_t>(t)] = box;
        form->addRow(labels[t], box);
    }
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setAccessibleName(tr("Import the chosen tracks"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(tr("Import nothing"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Needs all the boxes and cells in place, and comes before FitTable so that the texts of the
    // last column are there to be measured.
    ShowChoice();
    FitTable();
    FBoxes[0]->setFocus();
}

void MidiTrackChoiceDialog::FitTable() {
    // Every column whole, so that the table never scrolls sideways, and up to ShownRows rows
    // before it scrolls down.
    constexpr int shownRows = 8;
    // With no sideways scrolling, the minimum width set below has to cover all the columns.
    FTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FTable->resizeColumnsToContents();
    // A name or instrument of any length shows its beginning, elided.
    const int widest = 32 * FTable->fontMetrics().averageCharWidth();
    // Only these two hold free text from the file; the limit of about 32 average characters keeps
    // a long one from widening the dialog.
    for (const int column : {NameColumn, InstrumentColumn}) {
        FTable->setColumnWidth(column, std::min(FTable->columnWidth(column), widest));
    }
    FTable->resizeRowsToContents();
    // Room for the vertical scroll bar is counted even when few rows make it unnecessary.
    int width = 2 * FTable->frameWidth() + FTable->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < FTable->columnCount(); ++column) {
        width += FTable->columnWidth(column);
    }
    int height = 2 * FTable->frameWidth() + FTable->horizontalHeader()->sizeHint().height();
    // Three rows give the height of three; twelve give that of eight, and the rest is scrolled to.
    for (int row = 0; row < std::min(FTable->rowCount(), shownRows); ++row) {
        height += FTable->rowHeight(row);
    }
    FTable->setMinimumSize(width, height);
}

// Undoes the shift made in the constructor: index 3 gives note track 2, and index 0 gives -1 for a
// track left empty.
TMidiTrackChoice MidiTrackChoiceDialog::Choice() const {
    TMidiTrackChoice choice;
    for (std::size_t t = 0; t < choice.size(); ++t) {
        choice[t] = FBoxes[t]->currentIndex() - 1;
    }
    return choice;
}

// Several song tracks may take the same note track, and its row then lists them, as in "Front,
// Left". A choice of -1 equals no row, so a note track that nobody takes reads "left out". The
// rows must stay in the order of FTracks, which rules out sorting the table.
void MidiTrackChoiceDialog::ShowChoice() {
    const TMidiTrackChoice choice = Choice();
    for (int row = 0; row < FTable->rowCount(); ++row) {
        QStringList takers;
        for (int t = 0; t < TrackCount; ++t) {
            if (choice[static_cast<std::size_t>(t)] == row) {
                takers << SongTrackName(t);
            }
        }
        FTable->item(row, SongColumn)
            ->setText(takers.isEmpty() ? tr("left out") : takers.join(QStringLiteral(", ")));
    }
}
