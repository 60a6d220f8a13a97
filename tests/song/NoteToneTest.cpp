// One sound, one tone: what the window's generator plays for a track's note (the preview), what
// the song renders for it (Play Song, the loop, qmv-render, the MIDI programs) and what the rules
// make of it (the Reference variant) are the same bytes.

#include "NoteImages.h"
#include "NoteTable.h"
#include "SongSound.h"
#include "ToneGenLayout.h"
#include "ToneSamples.h"
#include "ApplyTone.h"
#include "Tonegen.h"
#include "Variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct SoundCase {
    std::string Name;
    TrackSound Sound;
};

TrackSound WithWave(TTGWave wave) {
    TrackSound sound;
    sound.Waveform = wave;
    return sound;
}

// Takes the values as they are, even outside 0..100, so that cases can test how the players and
// the rules limit them.
TrackSound WithEnvelope(std::int16_t a, std::int16_t h, std::int16_t d, std::int16_t s,
                        std::int16_t r) {
    TrackSound sound = WithWave(tgSine);
    sound.Envelope = true;
    sound.Attack = a;
    sound.Hold = h;
    sound.Decay = d;
    sound.Sustain = s;
    sound.Release = r;
    return sound;
}

// Uses levels 0, 3 and 7 and leaves gaps between them, so skipping unused levels is tested too.
// The third value is a factor of the note's frequency or a frequency in Hz, as multiplier says;
// the amplitudes add up to 45.
TrackSound WithLevels(bool multiplier) {
    TrackSound sound = WithWave(tgTriangle);
    sound.AMUseMultiplier = multiplier;
    sound.AMLevels[0] = {20, tgSine, multiplier ? 2.0f : 880.0f};
    sound.AMLevels[3] = {15, tgSawtooth, multiplier ? 0.5f : 131.5f};
    sound.AMLevels[7] = {10, tgNoise, multiplier ? 3.0f : 40.0f};
    return sound;
}

std::vector<SoundCase> Sounds() {
    TrackSound envelopeOff = WithEnvelope(30, 10, 20, 40, 20);
    // The values stay set while the switch is off, and must then have no effect on the samples.
    envelopeOff.Envelope = false;
    TrackSound crowded = WithLevels(true);
    crowded.Envelope = true;
    crowded.Attack = 5;
    crowded.Sustain = 100;
    crowded.Release = 60;
    // Reaches the levels that WithLevels left alone as well. There are at least eight, so the
    // amplitudes add up to 240 or more.
    for (AMLevelSound& level : crowded.AMLevels) {
        level.Amplitude = 30; // more than 100 % in all: the levels are scaled down
    }
    return {
        {"the window's own sound", TrackSound{}},
        {"sine", WithWave(tgSine)},
        {"triangle", WithWave(tgTriangle)},
        {"sawtooth", WithWave(tgSawtooth)},
        {"noise", WithWave(tgNoise)},
        {"envelope", WithEnvelope(10, 5, 20, 50, 30)},
        {"envelope values kept while it is off", envelopeOff},
        {"envelope beyond 100 % in all", WithEnvelope(60, 30, 40, 70, 50)},
        {"envelope values outside 0..100", WithEnvelope(-5, 120, 20, 300, 10)},
        {"AM levels as factors", WithLevels(true)},
        {"AM levels in Hz", WithLevels(false)},
        {"AM levels over 100 %, with an envelope", crowded},
    };
}

// The lowest note, the A of 440 Hz, one from the middle and the highest.
const std::vector<std::uint8_t> Notes = {1, 10, 25, NoteCount - 1};

// Copies the samples in the machine's own byte order, to be compared with the bytes of a wave
// image.
std::vector<std::uint8_t> Bytes(std::span<const std::int16_t> samples) {
    std::vector<std::uint8_t> bytes(samples.size_bytes());
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// The data chunk of the window's generator's image of the note, the tone applied to it as the
// preview applies it.
std::vector<std::uint8_t> PreviewImage(const TrackSound& sound, std::uint8_t note) {
    TToneGen gen(nullptr);
    // The layout goes on first and the tone over it; in the other order the layout's stored
    // settings could replace those of the tone.
    ApplyToneGen1Layout(gen);
    const tonegen::ToneSpec tone = NoteTone(sound, note, StepDuration);
    ApplyTone(gen, tone);
    // An envelope has a preparation of its own, so the choice must follow the tone and not the
    // test case.
    if (tone.Envelope) {
        gen.PrepareADSR();
    } else {
        gen.Prepare();
    }
    TWaveHeader header{};
    // Copied out, as the buffer is plain bytes and need not be aligned for the header's type.
    std::memcpy(&header, gen.GetDataBuffer(), sizeof header);
    EXPECT_EQ(header.SampleRate, 96000u);
    EXPECT_EQ(header.BitsPerSample, 16);
    EXPECT_EQ(header.Channels, 1);
    const std::uint8_t* data = gen.GetDataBuffer() + sizeof header;
    // The bytes are copied into the result, so they outlive the local generator.
    return {data, data + header.DataSize};
}

TEST(NoteToneTest, PreviewRenderAndRulesAgreeForEverySound) {
    for (const SoundCase& c : Sounds()) {
        // The four tracks share one sound, so asking for track 0 below is enough.
        const SongRenderer render(TrackSounds{c.Sound, c.Sound, c.Sound, c.Sound});
        for (const std::uint8_t note : Notes) {
            const std::vector<std::uint8_t> rules = tonegen::MakeToneSamples(
                NoteTone(c.Sound, note, StepDuration), tonegen::Variant::Reference);
            // Checked before the comparisons, so that results which are empty or cut short alike
            // cannot pass as equal.
            ASSERT_EQ(rules.size(), StepFrames * sizeof(std::int16_t)) << c.Name;
            EXPECT_EQ(PreviewImage(c.Sound, note), rules)
                << c.Name << ", note " << int{note} << ": the preview";
            EXPECT_EQ(Bytes(render.StepSamples(0, note)), rules)
                << c.Name << ", note " << int{note} << ": the render";
            EXPECT_EQ(Bytes(BuildNoteSamples(c.Sound, note)), rules)
                << c.Name << ", note " << int{note} << ": a note built afresh";
        }
    }
}

// The window's generator, set through its setters, holds what NoteTone says it holds.
TEST(NoteToneTest, HoldsWhatTheGeneratorsSettersHold) {
    struct Case {
        std::uint8_t Note;
        std::int16_t Ms;
        std::int16_t Frequency;
        std::int16_t Duration;
    };
    // Attack -5, hold 120 and sustain 300 lie outside 0..100; these three are the ones compared
    // below.
    const TrackSound sound = WithEnvelope(-5, 120, 20, 300, 10);
    // Rests and values that are no note have frequency 0, which becomes 20. Durations of 5 and -7
    // ms become 10, while 100 and 300 pass unchanged.
    for (const Case& c : {Case{10, 100, 440, 100}, Case{RestStep, 300, 20, 300},
                          Case{200, 5, 20, 10}, Case{NoteCount - 1, -7, 2637, 10}}) {
        const tonegen::ToneSpec tone = NoteTone(sound, c.Note, c.Ms);
        EXPECT_EQ(tone.Tone.Frequency, c.Frequency) << int{c.Note};
        EXPECT_EQ(tone.Duration, c.Duration) << c.Ms;
        TToneGen gen(nullptr);
        ApplyToneGen1Layout(gen);
        gen.SetFrequency(StepFrequency(c.Note));
        gen.SetDuration(c.Ms);
        gen.SetAttack(sound.Attack);
        gen.SetHold(sound.Hold);
        gen.SetSustain(sound.Sustain);
        EXPECT_EQ(gen.Frequency(), tone.Tone.Frequency);
        EXPECT_EQ(gen.Duration(), tone.Duration);
        // Fatal, as the lines below read through tone.Envelope.
        ASSERT_TRUE(tone.Envelope);
        EXPECT_EQ(gen.Attack(), tone.Envelope->Attack);
        EXPECT_EQ(gen.Hold(), tone.Envelope->Hold);
        EXPECT_EQ(gen.Sustain(), tone.Envelope->Sustain);
    }
}

// The window's own sound is the plain sound: its stored layout and TrackSound{} give one tone.
TEST(NoteToneTest, TheWindowsOwnSoundIsThePlainSound) {
    // Two ways to one tone: this generator gets the stored layout and then the note through its
    // setters; the other starts bare and gets everything from ApplyTone.
    TToneGen laidOut(nullptr);
    ApplyToneGen1Layout(laidOut);
    laidOut.SetFrequency(NoteFrequencies[25]);
    laidOut.SetDuration(StepDuration);
    laidOut.Prepare();
    TToneGen applied(nullptr);
    ApplyTone(applied, NoteTone(TrackSound{}, 25, StepDuration));
    applied.Prepare();
    // Fatal, because memcmp reads this many bytes from both buffers.
    ASSERT_EQ(laidOut.GetDataSize(), applied.GetDataSize());
    EXPECT_EQ(std::memcmp(laidOut.GetDataBuffer(), applied.GetDataBuffer(),
                          static_cast<std::size_t>(applied.GetDataSize())),
              0);
    // The AM levels are compared as stored data too, since equal samples alone do not prove equal
    // settings.
    EXPECT_EQ(ToneGen1AMArrayData(), AMArrayData(TrackSound{}.AMLevels));
}

} // namespace
