#pragma once
// The Track Sound dialog: a track's waveform, envelope and AM levels, with two pictures drawn
// from the samples of the note c' as the track will sound it: a few milliseconds from the middle
// of the note, where the waveform shows period by period, and the whole 100 ms note with its
// envelope. Both follow every change at once. The dialog edits a copy; the caller takes Sound()
// when it is accepted.

#include "TrackSound.h"
#include "WavePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <array>
#include <functional>

class TTrackSoundDialog : public QDialog {
    // The texts' context in the translations is the class's own name.
    Q_DECLARE_TR_FUNCTIONS(TTrackSoundDialog)

  public:
    // The note that the pictures show and Try plays: c', 1047 Hz.
    static constexpr std::uint8_t ShownNote = 25;
    // The frames of the period-scale picture: 4 ms from the middle of the note.
    static constexpr int PeriodFrames = 384;

    TTrackSoundDialog(const TrackSound& sound, const QString& trackName, QWidget* parent);

    const TrackSound& Sound() const { return FSound; }
    // Shows sound in every control and both pictures.
    void SetSound(const TrackSound& sound);

    // Try: hears of the sound as it stands, to play the note ShownNote with it.
    std::function<void(const TrackSound& sound)> OnTry;

    QComboBox* WaveformBox = nullptr;
    QCheckBox* EnvelopeBox = nullptr;
    // Attack, Hold, Decay, Sustain, Release.
    std::array<QSpinBox*, 5> EnvelopeValues{};
    // One row a level: amplitude, waveform, frequency.
    QTableWidget* AMTable = nullptr;
    QCheckBox* MultiplierBox = nullptr;
    TWavePicture* PeriodPicture = nullptr;
    TWavePicture* NotePicture = nullptr;
    QPushButton* TryButton = nullptr;
    QPushButton* ResetButton = nullptr;

    QSpinBox* AMAmplitude(int level) const;
    QComboBox* AMWaveform(int level) const;
    QDoubleSpinBox* AMFrequency(int level) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void CreateControls();
    // Takes a change of a control into the sound and redraws; FShowing keeps SetSound's own
    // writes into the controls from coming back as changes.
    void Change(const std::function<void(TrackSound&)>& change);
    void Redraw();

    TrackSound FSound;
    bool FShowing = false;
};
