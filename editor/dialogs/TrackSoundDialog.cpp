/*
 * Builds the Track Sound dialog and keeps FSound, the sound being edited, in step with the
 * controls. The constructor creates the controls and then fills them through SetSound; after that
 * each edit of a control passes through Change, which alters FSound and has Redraw build the note
 * again for both pictures. The controls are only a view: Try and the caller get FSound itself.
 */
#include "TrackSoundDialog.h"

#include "NoteImages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Index i means the same field here, in envelopeNames and in EnvelopeValues, so the three must
// keep one order: i = 3 is Sustain in each.
constexpr std::array<std::int16_t TrackSound::*, 5> EnvelopeFields = {
    &TrackSound::Attack, &TrackSound::Hold, &TrackSound::Decay, &TrackSound::Sustain,
    &TrackSound::Release};

// An item's index is cast straight to TTGWave and back, so moving or inserting an item would
// change which waveform a choice stands for.
QComboBox* MakeWaveformBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    // In the order of TTGWave.
    box->addItems({QObject::tr("Sine"), QObject::tr("Square"), QObject::tr("Triangle"),
                   QObject::tr("Sawtooth"), QObject::tr("Noise")});
    return box;
}

// The box shows a value outside 0..100 as the nearer end, 120 as 100 %, while FSound keeps the 120
// until the user changes the box.
QSpinBox* MakePercentBox(QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(0, 100);
    box->setSuffix(QStringLiteral(" %"));
    return box;
}

} // namespace

TTrackSoundDialog::TTrackSoundDialog(const TrackSound& sound, const QString& trackName,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Track Sound: %1").arg(trackName));
    // The controls must exist before SetSound, which writes through their pointers and ends by
    // drawing into both pictures.
    CreateControls();
    SetSound(sound);
}

// Each box gets its items, range and decimals before its signal is connected. A signal raised
// earlier would reach Redraw while the pictures are still null.
void TTrackSoundDialog::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* shape = new QFormLayout;
    shape->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    top->addLayout(shape);
    WaveformBox = MakeWaveformBox(this);
    shape->addRow(tr("&Waveform:"), WaveformBox);
    connect(WaveformBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        Change([index](TrackSound& s) { s.Waveform = static_cast<TTGWave>(index); });
    });
    EnvelopeBox = new QCheckBox(tr("&Envelope"), this);
    shape->addRow(EnvelopeBox);
    connect(EnvelopeBox, &QCheckBox::toggled, this,
            [this](bool on) { Change([on](TrackSound& s) { s.Envelope = on; }); });
    // The marked letters A, H, D, U and R differ from W, E, F, T and S on the dialog's other
    // controls, so Alt with a letter reaches just one of them.
    const QString envelopeNames[] = {tr("&Attack:"), tr("&Hold:"), tr("&Decay:"), tr("S&ustain:"),
                                     tr("&Release:")};
    for (std::size_t i = 0; i < EnvelopeValues.size(); ++i) {
        QSpinBox* box = MakePercentBox(this);
        EnvelopeValues[i] = box;
        shape->addRow(envelopeNames[i], box);
        // The index is captured by value, as the loop is long over when the signal comes.
        connect(box, &QSpinBox::valueChanged, this, [this, i](int value) {
            Change([i, value](TrackSound& s) {
                s.*EnvelopeFields[i] = static_cast<std::int16_t>(value);
            });
        });
    }
    MultiplierBox = new QCheckBox(tr("AM frequencies are &factors of the note's"), this);
    shape->addRow(MultiplierBox);
    connect(MultiplierBox, &QCheckBox::toggled, this,
            [this](bool on) { Change([on](TrackSound& s) { s.AMUseMultiplier = on; }); });

    AMTable = new QTableWidget(TGAMLevelCount, 3, this);
    AMTable->setHorizontalHeaderLabels({tr("Amplitude"), tr("Waveform"), tr("Frequency")});
    QStringList levels;
    for (int k = 0; k < TGAMLevelCount; ++k) {
        levels << tr("AM %1").arg(k + 1);
    }
    AMTable->setVerticalHeaderLabels(levels);
    AMTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int k = 0; k < TGAMLevelCount; ++k) {
        const auto level = static_cast<std::size_t>(k);
        QSpinBox* amplitude = MakePercentBox(AMTable);
        AMTable->setCellWidget(k, 0, amplitude);
        amplitude->setAccessibleName(tr("Amplitude of %1").arg(levels[k]));
        connect(amplitude, &QSpinBox::valueChanged, this, [this, level](int value) {
            Change([level, value](TrackSound& s) {
                s.AMLevels[level].Amplitude = static_cast<std::int16_t>(value);
            });
        });
        QComboBox* wave = MakeWaveformBox(AMTable);
        AMTable->setCellWidget(k, 1, wave);
        // A screen reader reads a combo box's value as its name; the description says which.
        wave->setAccessibleName(tr("Waveform of %1").arg(levels[k]));
        wave->setAccessibleDescription(wave->accessibleName());
        connect(wave, &QComboBox::currentIndexChanged, this, [this, level](int index) {
            Change([level, index](TrackSound& s) {
                s.AMLevels[level].Waveform = static_cast<TTGWave>(index);
            });
        });
        auto* frequency = new QDoubleSpinBox(AMTable);
        // Hz up to what a level can sound, or a factor; the synthesis takes any such number.
        frequency->setRange(0.0, 20000.0);
        // The box rounds what it is given to three decimals: 0.12345 shows as 0.123 (or the
        // nearest such step).
        frequency->setDecimals(3);
        frequency->setSingleStep(0.5);
        AMTable->setCellWidget(k, 2, frequency);
        frequency->setAccessibleName(tr("Frequency of %1").arg(levels[k]));
        connect(frequency, &QDoubleSpinBox::valueChanged, this, [this, level](double value) {
            Change([level, value](TrackSound& s) {
                s.AMLevels[level].Frequency = static_cast<float>(value);
            });
        });
    }
    AMTable->setAccessibleName(tr("AM levels"));
    // Tab goes through the levels' boxes, row by row, and on out of the table: the table's own
    // cells hold nothing else to stop at.
    AMTable->setTabKeyNavigation(false);
    // The table itself takes no focus either, so it is not an empty stop before the first level's
    // box.
    AMTable->setFocusPolicy(Qt::NoFocus);
    AMTable->resizeColumnsToContents();
    // All eight levels and their three columns in view, without scrolling.
    AMTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    AMTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AMTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    top->addWidget(AMTable, 1);

    layout->addWidget(new QLabel(tr("The note c', a few milliseconds from its middle:"), this));
    PeriodPicture = new TWavePicture(this);
    PeriodPicture->setAccessibleName(tr("Waveform"));
    // Multiplying by 1000 first gives the 4 ms; 384 divided by the rate alone would be less than
    // one.
    PeriodPicture->setAccessibleDescription(
        tr("waveform of c', %1 ms").arg(PeriodFrames * 1000 / SongRate));
    layout->addWidget(PeriodPicture);
    layout->addWidget(new QLabel(tr("The whole note, 100 ms:"), this));
    NotePicture = new TWavePicture(this);
    NotePicture->setAccessibleName(tr("Whole note"));
    NotePicture->setAccessibleDescription(tr("the whole note, 100 ms"));
    layout->addWidget(NotePicture);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Neither the action role nor the reset role accepts or rejects, so the dialog stays open
    // after Try and Reset.
    TryButton = buttons->addButton(tr("&Try"), QDialogButtonBox::ActionRole);
    ResetButton = buttons->addButton(tr("Re&set"), QDialogButtonBox::ResetRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel does not undo the edits in FSound, so the dialog's result must be looked at before
    // Sound() is taken.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TryButton, &QPushButton::clicked, this, [this] {
        if (OnTry) {
            OnTry(FSound);
        }
    });
    // Reset shows a default-constructed TrackSound, not the sound the dialog was opened with.
    connect(ResetButton, &QPushButton::clicked, this, [this] { SetSound(TrackSound{}); });
}

void TTrackSoundDialog::showEvent(QShowEvent* event) {
    // The columns know their widths only once the window's font and style are in place.
    AMTable->resizeColumnsToContents();
    // The size is the sum of the columns and rows, the headers and the frame on both sides. With
    // the scroll bars off, a smaller table would hide levels that could not be scrolled to.
    AMTable->setMinimumSize(AMTable->horizontalHeader()->length() +
                                AMTable->verticalHeader()->width() + 2 * AMTable->frameWidth(),
                            AMTable->verticalHeader()->length() +
                                AMTable->horizontalHeader()->height() + 2 * AMTable->frameWidth());
    QDialog::showEvent(event);
}

// The cast holds because CreateControls put a QSpinBox into column 0 of each row; the accessors
// for columns 1 and 2 rest on the same layout. level runs from 0 to TGAMLevelCount - 1; outside
// that there is no cell widget and the result is null.
QSpinBox* TTrackSoundDialog::AMAmplitude(int level) const {
    return static_cast<QSpinBox*>(AMTable->cellWidget(level, 0));
}

QComboBox* TTrackSoundDialog::AMWaveform(int level) const {
    return static_cast<QComboBox*>(AMTable->cellWidget(level, 1));
}

QDoubleSpinBox* TTrackSoundDialog::AMFrequency(int level) const {
    return static_cast<QDoubleSpinBox*>(AMTable->cellWidget(level, 2));
}

// Writes the sound into the controls with FShowing set, then stores it and draws once, instead of
// once for every control that changes. Reset uses it too, so it must work at any time and not just
// on opening.
void TTrackSoundDialog::SetSound(const TrackSound& sound) {
    FShowing = true;
    WaveformBox->setCurrentIndex(sound.Waveform);
    EnvelopeBox->setChecked(sound.Envelope);
    for (std::size_t i = 0; i < EnvelopeValues.size(); ++i) {
        EnvelopeValues[i]->setValue(sound.*EnvelopeFields[i]);
    }
    MultiplierBox->setChecked(sound.AMUseMultiplier);
    for (int k = 0; k < TGAMLevelCount; ++k) {
        const AMLevelSound& level = sound.AMLevels[static_cast<std::size_t>(k)];
        AMAmplitude(k)->setValue(level.Amplitude);
        AMWaveform(k)->setCurrentIndex(level.Waveform);
        AMFrequency(k)->setValue(level.Frequency);
    }
    // Change also sets this, but it returns early while FShowing is set, so it has to be done here
    // as well.
    for (QSpinBox* box : EnvelopeValues) {
        box->setEnabled(sound.Envelope);
    }
    FShowing = false;
    // The sound itself, not what the controls could show of it: a frequency finer than the
    // box's decimals stays as it was until the user changes it.
    FSound = sound;
    Redraw();
}

// Applies one edit to FSound in place. The other fields are not read back from their controls, so
// values that the boxes round or limit survive an edit elsewhere.
void TTrackSoundDialog::Change(const std::function<void(TrackSound&)>& change) {
    if (FShowing) {
        return;
    }
    change(FSound);
    // Switching the envelope off only disables its boxes; their values stay in FSound and are
    // there again when it is switched on.
    for (QSpinBox* box : EnvelopeValues) {
        box->setEnabled(FSound.Envelope);
    }
    Redraw();
}

// Builds the whole note anew and cuts the period picture from its middle: of 9600 samples it takes
// 384 from 4608 on, leaving 4608 on either side. The note must have at least PeriodFrames samples,
// as the size is unsigned and the start would wrap around. Both spans view the local vector, which
// ends with this call.
void TTrackSoundDialog::Redraw() {
    const std::vector<std::int16_t> samples = BuildNoteSamples(FSound, ShownNote);
    const std::span<const std::int16_t> all(samples);
    PeriodPicture->SetSamples(all.subspan((samples.size() - PeriodFrames) / 2, PeriodFrames));
    NotePicture->SetSamples(all);
}
