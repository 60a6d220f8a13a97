// The Track Sound dialog through the real window, and the tracks' sounds wherever the window
// sounds or keeps a track: note entry's preview, Play one Track, undo, Save and Load.

#include "EditingTestSupport.h"

#include "GeneratorNote.h"
#include "NoteImages.h"
#include "TrackSoundDialog.h"
#include "TrackSoundPrint.h"

#include <QAction>
#include <QMenu>

namespace {

// Returns null after recording the failure, since a fatal assertion cannot be used in a function
// that returns a value. Callers must test the result before using it.
TTrackSoundDialog* AsSoundDialog(QWidget* dialog) {
    auto* sound = dynamic_cast<TTrackSoundDialog*>(dialog);
    EXPECT_NE(sound, nullptr) << "not the Track Sound dialog";
    return sound;
}

// Grabbing paints the widget as it stands now, without waiting for a pending repaint. The result
// is an image because images can be compared pixel by pixel.
QImage Picture(TWavePicture* picture) {
    return picture->grab().toImage();
}

// A sine with the envelope and one AM level, and the same shape given to the generator itself.
TrackSound SineSound() {
    TrackSound sound;
    sound.Waveform = tgSine;
    sound.Envelope = true;
    sound.Attack = 30;
    sound.Hold = 10;
    sound.Decay = 20;
    sound.Sustain = 40;
    sound.Release = 25;
    sound.AMLevels[1] = {20, tgTriangle, 1.0f};
    sound.AMUseMultiplier = true;
    return sound;
}

// Must stay in step with SineSound, value for value: the tests compare what the window makes of
// that sound with what this shape makes of a generator. The levels start from ToneGen1Levels, so
// that the seven left alone match those of the window's generator.
void ShapeSine(TToneGen& gen) {
    gen.SetWaveform(tgSine);
    SetEnvelope(gen, 30, 10, 20, 40, 25);
    gen.SetAMMultiplier(tgTrue);
    std::array<AMBlockLevel, 8> levels = ToneGen1Levels();
    levels[1] = {20, tgTriangle, 1.0f};
    SetLevels(gen, levels);
}

} // namespace

// Adds to the editing fixture a way to work in the modal dialog and to read back the samples that
// the window's generator last built.
class TrackSoundTest : public EditingTest {
  protected:
    QAction* TrackSoundAction() const { return FWindow->EditActions().TrackSound; }

    // Opens the dialog from the Edit menu for track t and runs act in it.
    void WithDialog(int t, const std::function<void(TTrackSoundDialog&)>& act) {
        FForm->RadioGroup1->SetItemIndex(t);
        // The answer must be in place before the action is triggered, because trigger() does not
        // return while the dialog is open. act runs inside that call and has to close the dialog
        // itself with accept() or reject().
        ModalAnswers answers({[&](QWidget* dialog) {
            if (TTrackSoundDialog* sound = AsSoundDialog(dialog)) {
                act(*sound);
            }
        }});
        ASSERT_NE(TrackSoundAction(), nullptr);
        TrackSoundAction()->trigger();
    }

    std::vector<std::int16_t> LastImage() const { return ImageSamples(*FForm->ToneGen1); }
};

TEST_F(TrackSoundTest, TheDialogOpensForTheSelectedTrackFromTheMenuItsKeyAndADoubleClick) {
    const struct {
        const char* How;
        int Track;
        std::function<void()> Open;
    } cases[] = {
        {"Edit menu", 2,
         [&] {
             EXPECT_TRUE(FWindow->EditMenu()->actions().contains(TrackSoundAction()));
             EXPECT_EQ(TrackSoundAction()->text().remove('&'), "Track Sound...");
             TrackSoundAction()->trigger();
         }},
        {"Ctrl+T", 3, [&] { TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_T)); }},
        {"double click", 1,
         [&] {
             QRadioButton* rear = FForm->RadioGroup1->Item(1);
             QTest::mouseDClick(rear, Qt::LeftButton, {}, rear->rect().center());
         }},
    };
    // Only Rear differs from the default square wave, so the waveform shown tells whether the
    // dialog took the right track's sound.
    SongSounds[1].Waveform = tgTriangle;
    for (const auto& c : cases) {
        // Front is selected before, so that the double click must select its own track first.
        FForm->RadioGroup1->SetItemIndex(c.Track == 1 ? 0 : c.Track);
        QString title;
        // A sine is what no case expects, so a dialog that never opened fails the check below.
        TTGWave shown = tgSine;
        {
            ModalAnswers answers({[&](QWidget* dialog) {
                if (TTrackSoundDialog* sound = AsSoundDialog(dialog)) {
                    // Copied out here because the checks run after the dialog has closed.
                    title = sound->windowTitle();
                    shown = static_cast<TTGWave>(sound->WaveformBox->currentIndex());
                    sound->reject();
                }
            }});
            c.Open();
        }
        EXPECT_EQ(title, "Track Sound: " + FForm->RadioGroup1->Item(c.Track)->text()) << c.How;
        EXPECT_EQ(shown, SongSounds[static_cast<std::size_t>(c.Track)].Waveform) << c.How;
        EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), c.Track) << c.How;
    }
}

TEST_F(TrackSoundTest, ThePicturesShowTheNotesOwnSamplesAndFollowEveryChange) {
    WithDialog(0, [&](TTrackSoundDialog& dialog) {
        std::vector<QImage> periods;
        // The position in the box doubles as the TTGWave value, so the entries must keep the order
        // of that enumeration.
        for (int w = tgSine; w <= tgNoise; ++w) {
            dialog.WaveformBox->setCurrentIndex(w);
            // The samples the track will sound, as the generator builds the note c'.
            const std::vector<std::int16_t> note = GeneratorNote(
                [w](TToneGen& g) { g.SetWaveform(static_cast<TTGWave>(w)); }, false, 25);
            EXPECT_EQ(dialog.NotePicture->Samples(), note) << "waveform " << w;
            // Cuts PeriodFrames samples from the centre of the note. With a note of 1000 samples
            // and a period picture of 100, this would be samples 450 to 549.
            const std::vector<std::int16_t> middle(
                note.begin() + (note.size() - TTrackSoundDialog::PeriodFrames) / 2,
                note.begin() + (note.size() + TTrackSoundDialog::PeriodFrames) / 2);
            EXPECT_EQ(dialog.PeriodPicture->Samples(), middle) << "waveform " << w;
            periods.push_back(Picture(dialog.PeriodPicture));
            // Compares the newest picture with each earlier one and, by the bound i + 1, not with
            // itself. Over the outer loop every pair of waveforms is compared once.
            for (std::size_t i = 0; i + 1 < periods.size(); ++i) {
                EXPECT_NE(periods[i], periods.back()) << "waveforms " << i << " and " << w;
            }
        }
        // The envelope shapes the whole note's picture; its period picture of the middle too.
        dialog.WaveformBox->setCurrentIndex(tgSquare);
        const QImage plain = Picture(dialog.NotePicture);
        dialog.EnvelopeBox->setChecked(true);
        dialog.EnvelopeValues[0]->setValue(60);
        EXPECT_NE(Picture(dialog.NotePicture), plain);
        dialog.AMAmplitude(0)->setValue(50);
        EXPECT_EQ(dialog.Sound().AMLevels[0].Amplitude, 50);
        EXPECT_EQ(dialog.NotePicture->Samples(), GeneratorNote(
                                                     [](TToneGen& g) {
                                                         // Repeats the edits made in the dialog: an attack of
                                                         // 60 with the other envelope values at 0, and an
                                                         // amplitude of 50. Index 0 in the dialog is
                                                         // tgAMLevel1 here, and the level must be chosen
                                                         // before its amplitude is set.
                                                         SetEnvelope(g, 60, 0, 0, 0, 0);
                                                         g.SetAMLevel(tgAMLevel1);
                                                         g.SetAMAmplitude(50);
                                                     },
                                                     true, 25));
        dialog.reject();
    });
}

TEST_F(TrackSoundTest, OkIsOneStepOfUndoAndCancelChangesNothing) {
    // Counted before the dialog opens, since the test is about how many steps each way of closing
    // it adds.
    const int steps = History().Stack().count();
    WithDialog(1, [](TTrackSoundDialog& dialog) {
        dialog.WaveformBox->setCurrentIndex(tgSawtooth);
        dialog.MultiplierBox->setChecked(true);
        dialog.reject();
    });
    EXPECT_EQ(SongSounds, TrackSounds{});
    EXPECT_EQ(History().Stack().count(), steps);
    EXPECT_FALSE(FWindow->isWindowModified());

    // OK with nothing changed is no step either.
    WithDialog(1, [](TTrackSoundDialog& dialog) { dialog.accept(); });
    EXPECT_EQ(History().Stack().count(), steps);

    // Five values change here, yet the history may grow by only one step, so that a single Undo
    // takes them all back.
    WithDialog(1, [](TTrackSoundDialog& dialog) {
        dialog.WaveformBox->setCurrentIndex(tgSawtooth);
        dialog.EnvelopeBox->setChecked(true);
        dialog.EnvelopeValues[3]->setValue(80);
        dialog.AMWaveform(6)->setCurrentIndex(tgNoise);
        dialog.AMFrequency(6)->setValue(440.25);
        dialog.accept();
    });
    // Starts from the defaults, so a field that the dialog changed without being asked to would
    // show as a difference. The frequency 440.25 is exact in binary, which lets the double of the
    // box and the float of the sound compare equal.
    TrackSound expected;
    expected.Waveform = tgSawtooth;
    expected.Envelope = true;
    expected.Sustain = 80;
    expected.AMLevels[6].Waveform = tgNoise;
    expected.AMLevels[6].Frequency = 440.25f;
    EXPECT_EQ(SongSounds[1], expected);
    EXPECT_EQ(SongSounds[0], TrackSound{});
    EXPECT_EQ(History().Stack().count(), steps + 1);
    EXPECT_TRUE(FWindow->isWindowModified());

    Undo();
    EXPECT_EQ(SongSounds, TrackSounds{});
    // Undoing the only step brings the song back to its unmodified state, so the window must drop
    // its mark as well.
    EXPECT_FALSE(FWindow->isWindowModified());
    TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(SongSounds[1], expected);
}

TEST_F(TrackSoundTest, ResetGivesBackTheWindowsOwnSoundAndTryPlaysCWithTheSoundAsItStands) {
    // Set directly, past the history, so the only step that Undo can take back at the end is the
    // one made by OK.
    SongSounds[3] = SineSound();
    WithDialog(3, [&](TTrackSoundDialog& dialog) {
        EXPECT_EQ(dialog.Sound(), SineSound());
        // Try must sound what the dialog holds at that moment, before OK has stored anything:
        // first the sine, then after Reset the plain note.
        QTest::mouseClick(dialog.TryButton, Qt::LeftButton);
        EXPECT_EQ(LastImage(), GeneratorNote(ShapeSine, true, 25)) << "c' with the sound";

        QTest::mouseClick(dialog.ResetButton, Qt::LeftButton);
        EXPECT_EQ(dialog.Sound(), TrackSound{});
        EXPECT_EQ(dialog.WaveformBox->currentIndex(), tgSquare);
        EXPECT_FALSE(dialog.EnvelopeBox->isChecked());
        EXPECT_EQ(dialog.AMAmplitude(1)->value(), 0);
        QTest::mouseClick(dialog.TryButton, Qt::LeftButton);
        EXPECT_EQ(LastImage(), GeneratorNote({}, false, 25)) << "c' as the window's own";
        dialog.accept();
    });
    EXPECT_EQ(SongSounds[3], TrackSound{});
    Undo();
    EXPECT_EQ(SongSounds[3], SineSound());
}

TEST_F(TrackSoundTest, NoteEntryAndPlayOneTrackSoundInTheSelectedTracksSound) {
    SongSounds[1] = SineSound();
    const struct {
        int Track;
        GeneratorShape Shape;
        bool Envelope;
    } cases[] = {{1, ShapeSine, true}, {0, {}, false}};
    // The shaped track comes first on purpose. Both notes go through the same ToneGen1, so the
    // plain note of Front also shows that nothing of Rear's sine and envelope stays behind in it.
    for (const auto& c : cases) {
        FForm->RadioGroup1->SetItemIndex(c.Track);
        ClickKey(FForm->Panel8); // "A"
        EXPECT_EQ(LastImage(), GeneratorNote(c.Shape, c.Envelope, 10)) << "track " << c.Track;
    }
    // Rear now holds "A" at step 0 and "C" at step 1: its preview ends on "C".
    FForm->RadioGroup1->SetItemIndex(1);
    ClickKey(FForm->Panel1);
    EditPoint = 0;
    QTest::mouseClick(FForm->Button6, Qt::LeftButton);
    // The preview is over when the click returns, so the last image belongs to its last note: "C",
    // value 1, in Rear's sound.
    EXPECT_EQ(LastImage(), GeneratorNote(ShapeSine, true, 1));
}

TEST_F(TrackSoundTest, SoundsAreSavedLoadedAndTheirBadValuesNamedInOneBox) {
    SongSounds[2] = SineSound();
    SaveAs(Path("shaped.snd"));
    // Emptied so that the sine found after loading can have come only from the file.
    SongSounds = {};
    // The saved song with one more section at its end, in which neither value can be read. Front
    // must then keep its defaults, while the sound of track 2 in the same file still loads.
    WriteBytes(Path("odd.snd"),
               ReadBytes(Path("shaped.snd")) + "[Sound Front]\r\nWaveform=organ\r\nRelease=7x\r\n");
    const QString named = "These values of the tracks' sounds cannot be read; the tracks keep the "
                          "default for them:\nSound Front: Waveform \"organ\"\nSound Front: "
                          "Release \"7x\"";
    {
        // The answers are used in the order the boxes appear: the file dialog first, then the one
        // message that names both bad values.
        ModalAnswers answers({TypeFileName(Path("odd.snd")), Answer(named, QMessageBox::Ok)});
        QTest::mouseClick(FForm->Button3, Qt::LeftButton);
    }
    EXPECT_EQ(SongSounds[2], SineSound());
    EXPECT_EQ(SongSounds[0], TrackSound{});
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();

    // A song without sounds loads them all back to the window's own, as one step of undo.
    SaveAs(Path("shaped.snd"));
    // Holds patterns only. Loading it must reset the sine of track 2 rather than leave it from the
    // song before.
    WriteBytes(Path("plain.snd"),
               "[Patterns]\r\npattern_0=\"512,1,255\"\r\npattern_1=\"512,255\"\r\n"
               "pattern_2=\"512,255\"\r\npattern_3=\"512,255\"\r\n");
    Load(Path("plain.snd"));
    EXPECT_EQ(SongSounds, TrackSounds{});
    Undo();
    EXPECT_EQ(SongSounds[2], SineSound());
}
