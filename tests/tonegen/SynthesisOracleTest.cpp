// Each fast variant's synthesis against the Reference variant, byte for byte, over hand-picked
// cases: every waveform, both resolutions and rates, mono and stereo, odd data sizes and the level
// rules.

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Envelope.h"
#include "Exceptions.h"
#include "SynthesisTestSupport.h"

namespace {

using synthtest::Format;

// Size is in bytes and independent of Format, so a case can end in the middle of a frame or hold
// less than one.
struct OracleCase {
    std::string Name;
    tonegen::SampleFormat Format;
    std::int32_t Size;
    tonegen::ToneParameters Tone;
};

// Turns a build into a comparable string: "built", or the message of the platform exception that
// stopped it. Other exception types pass through and fail the test.
std::string Outcome(const std::function<void()>& run) {
    try {
        run();
        return "built";
    } catch (const platform::Exception& error) {
        return error.what();
    }
}

// Runs both syntheses on identical silent buffers, then compares outcome and bytes separately. The
// bytes are compared even when the build threw, so a fast variant must also leave the same data
// behind as the Reference variant does when it stops.
void ExpectSameAsReference(const OracleCase& c, tonegen::Variant variant) {
    std::vector<std::uint8_t> fast = synthtest::SilentData(c.Format, c.Size);
    std::vector<std::uint8_t> expected = fast;
    // The empty braces are the shaper argument: no envelope is applied here.
    const std::string fastOutcome = Outcome(
        [&] { tonegen::SynthesizeTone(fast.data(), c.Size, c.Format, c.Tone, {}, variant); });
    const std::string referenceOutcome = Outcome(
        [&] { tonegen::reference::SynthesizeTone(expected.data(), c.Size, c.Format, c.Tone); });
    EXPECT_EQ(fastOutcome, referenceOutcome) << c.Name;
    // Both vectors have the same length, so reaching the end of the first means that every byte
    // matched. Otherwise the iterator gives the offset for the message.
    const auto diff = std::mismatch(fast.begin(), fast.end(), expected.begin());
    EXPECT_TRUE(diff.first == fast.end())
        << c.Name << ": first difference at byte " << (diff.first - fast.begin());
}

// Crosses 8 formats with 6 wave values and 4 frequencies, 192 cases in all. The wave value 9 lies
// outside the five named ones, so both sides must also agree on what they do with an unlisted
// waveform.
std::vector<OracleCase> FormatCases() {
    std::vector<OracleCase> cases;
    const TTGWave waves[] = {tgSine,     tgSquare, tgTriangle,
                             tgSawtooth, tgNoise,  static_cast<TTGWave>(9)};
    const std::int16_t frequencies[] = {20, 440, 2637, 20000};
    for (const bool bits16 : {true, false}) {
        for (const bool hiQ : {true, false}) {
            for (const bool stereo : {false, true}) {
                for (const TTGWave wave : waves) {
                    for (const std::int16_t frequency : frequencies) {
                        const tonegen::SampleFormat format = Format(bits16, hiQ, stereo);
                        // 17 ms at 44100 Hz gives an odd 16-bit data size.
                        const std::int32_t size = tonegen::SampleDataSize(format, hiQ ? 60 : 17);
                        cases.push_back(
                            {std::string(bits16 ? "16-bit " : "8-bit ") + (hiQ ? "HiQ " : "LoQ ") +
                                 (stereo ? "stereo" : "mono") + ", wave " + std::to_string(wave) +
                                 " at " + std::to_string(frequency) + " Hz",
                             format, size, synthtest::MainTone(frequency, wave)});
                    }
                }
            }
        }
    }
    return cases;
}

// Each case runs in every fast variant the CPU has.
class SynthesisOracle : public testing::TestWithParam<tonegen::Variant> {
  protected:
    // A skip in SetUp keeps the test body from running, so a variant's instructions are not
    // reached on a CPU that lacks them.
    void SetUp() override {
        if (!tonegen::CpuRuns(GetParam())) {
            GTEST_SKIP() << "this CPU has no " << tonegen::VariantName(GetParam());
        }
    }
    tonegen::Variant V() const { return GetParam(); }
};

TEST_P(SynthesisOracle, EveryWaveformInEveryFormat) {
    for (const OracleCase& c : FormatCases()) {
        ExpectSameAsReference(c, V());
    }
}

// The main tone gets what the eight levels leave of 100 %. The cases cover sums below, at and
// above 100, negative sums that raise the main tone past full scale, and frequencies at the edges
// of their conversion. They are collected first and compared in the loop at the end.
TEST_P(SynthesisOracle, LevelRules) {
    // The arguments of Format are 16-bit, HiQ and stereo, in that order: hi16 is mono, the two LoQ
    // formats are stereo.
    const tonegen::SampleFormat hi16 = Format(true, true, false);
    const tonegen::SampleFormat lo8 = Format(false, false, true);
    const tonegen::SampleFormat lo16 = Format(true, false, true);
    std::vector<OracleCase> cases;
    // Each case starts from a fresh 440 Hz sine, so setUp states only what differs and no setting
    // carries over from the case before. The tones last 50 ms.
    const auto add = [&](const std::string& name, const tonegen::SampleFormat& format,
                         const std::function<void(tonegen::ToneParameters&)>& setUp) {
        tonegen::ToneParameters tone = synthtest::MainTone(440, tgSine);
        setUp(tone);
        cases.push_back({name, format, tonegen::SampleDataSize(format, 50), tone});
    };
    // Eight levels of 10 leave 20 % for the main tone.
    add("default levels at 10 % each", hi16, [](tonegen::ToneParameters& t) {
        t.AMAmplitudes = {10, 10, 10, 10, 10, 10, 10, 10};
        t.AMWaveforms = {tgSine,  tgSquare, tgTriangle, tgSawtooth,
                         tgNoise, tgSine,   tgSquare,   tgNoise};
    });
    // The levels sum to 100 + 50 + 30 + 77 = 257, so they have to be scaled down to fit.
    add("levels scaled above 100", lo8, [](tonegen::ToneParameters& t) {
        t.AMAmplitudes = {100, 50, 30, 0, 0, 0, 0, 77};
        t.AMWaveforms = {tgSquare, tgTriangle, tgNoise, tgSine, tgSine, tgSine, tgSine, tgSawtooth};
    });
    // The eight levels sum to -262144, which leaves the main tone at 262244 %.
    add("negative levels push the main tone past full scale", hi16, [](tonegen::ToneParameters& t) {
        t.Waveform = tgNoise;
        t.AMAmplitudes = {-32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768};
    });
    // Sines whose whole period is a multiple of 4 peak a hair below 1, which the double sine
    // rounds up to 1: ten times past full scale the double alone truncates apart from the
    // extended sine, and a thousand times past it so does a margin that does not grow with the
    // span.
    add("a 16-bit sine a thousand times past full scale", hi16, [](tonegen::ToneParameters& t) {
        t.Frequency = 444;
        // The sum is 3 * -32768 - 1596 = -99900, so the main tone stands at 100 + 99900 = 100000
        // %, exactly a thousand times full scale.
        t.AMAmplitudes = {-32768, -32768, -32768, -1596, 0, 0, 0, 0};
    });
    add("an 8-bit sine ten times past full scale", Format(false, true, false),
        [](tonegen::ToneParameters& t) {
            t.Frequency = 111;
            // 100 + 900 = 1000 %, the ten times of the name.
            t.AMAmplitudes = {-900, 0, 0, 0, 0, 0, 0, 0};
        });
    add("the same in 8-bit", lo8, [](tonegen::ToneParameters& t) {
        t.Waveform = tgTriangle;
        // 100 + 3000 = 3100 %, on a triangle and with 8-bit samples.
        t.AMAmplitudes = {-1000, -2000, 0, 0, 0, 0, 0, 0};
    });
    add("a loud level with odd amplitudes", lo16, [](tonegen::ToneParameters& t) {
        // The sum is 32767 - 32700 + 33 = 100: single levels far out of range that together leave
        // nothing for the main tone.
        t.AMAmplitudes = {32767, -32700, 33, 0, 0, 0, 0, 0};
        t.AMWaveforms = {tgSquare, tgSquare, tgNoise};
    });
    add("Hz past 29400 at 44100 Hz, square and sine", lo16, [](tonegen::ToneParameters& t) {
        t.AMUseMultiplier = tgFalse;
        t.AMAmplitudes = {30, 30, 30};
        // With the multiplier off these values are Hz. At 44100 Hz, 29400 Hz has a period of
        // exactly 1.5 frames, so 29401 is the first whole frequency below that, and 44099 is
        // barely above one frame.
        t.AMFrequencies = {32767.0f, 29401.0f, 44099.0f};
        t.AMWaveforms = {tgSine, tgSquare, tgSawtooth};
    });
    add("a triangle with half 0 stops the build", lo16, [](tonegen::ToneParameters& t) {
        t.AMUseMultiplier = tgFalse;
        t.AMAmplitudes = {30, 30, 30};
        // The same 29401 Hz as in the square case, now on a triangle, where the build is expected
        // to stop. Outcome compares the messages, and the bytes must match as well.
        t.AMFrequencies = {1000.0f, 29401.0f, 500.0f};
        t.AMWaveforms = {tgNoise, tgTriangle, tgNoise};
    });
    add("an infinite product stops the build", hi16, [](tonegen::ToneParameters& t) {
        t.AMAmplitudes = {30, 30};
        // The multiplier stays on here, so the infinity is a factor of the main frequency and its
        // product is infinite too.
        t.AMFrequencies = {2.0f, std::numeric_limits<float>::infinity()};
        t.AMWaveforms = {tgNoise, tgSquare};
    });
    add("clamped and truncated factors", hi16, [](tonegen::ToneParameters& t) {
        t.Frequency = 20000;
        t.AMAmplitudes = {20, 20, 20, 20};
        // On 20000 Hz the factors give about 80000, 20, 20002 and 6666.6 Hz: one product beyond 16
        // bits, one very low, one just beside the main tone and one with a fraction to drop.
        t.AMFrequencies = {4.0f, 0.001f, 1.0001f, 0.33333f};
        t.AMWaveforms = {tgSquare, tgTriangle, tgSawtooth, tgSine};
    });
    add("Hz in the low 16 bits", hi16, [](tonegen::ToneParameters& t) {
        t.AMUseMultiplier = tgFalse;
        t.AMAmplitudes = {25, 25, 25};
        // 65836 Hz keeps 300 in its low 16 bits. 2.5 Hz adds a fraction, and 1 Hz has a period far
        // longer than the 50 ms of data.
        t.AMFrequencies = {65536.0f + 300.0f, 1.0f, 2.5f};
        t.AMWaveforms = {tgTriangle, tgSine, tgSawtooth};
    });
    for (const OracleCase& c : cases) {
        ExpectSameAsReference(c, V());
    }
}

// The smallest sizes hold less than one frame in some formats: a 16-bit stereo frame takes 4
// bytes, so sizes 1 to 3 contain none, and 7 bytes are one frame plus 3 left over. 16385 and 32769
// lie one byte past a power of two.
TEST_P(SynthesisOracle, OneFrameAndOddSizes) {
    for (const std::int32_t size : {1, 2, 3, 5, 7, 1023, 16385, 32769}) {
        for (const bool bits16 : {true, false}) {
            for (const bool stereo : {false, true}) {
                tonegen::ToneParameters tone = synthtest::MainTone(1000, tgTriangle);
                tone.AMAmplitudes = {20, 20};
                tone.AMWaveforms = {tgNoise, tgSine};
                ExpectSameAsReference({"size " + std::to_string(size) + (bits16 ? " 16" : " 8") +
                                           (stereo ? " stereo" : " mono"),
                                       Format(bits16, false, stereo), size, tone},
                                      V());
            }
        }
    }
}

// Tones whose partials all have whole-number frequencies repeat, and are built as one repeat
// copied over: the repeat's start and length come from the period rule's products, which are
// one frame early at the repeat's ends for about half of all frequencies. The cases mix both
// kinds, in every format, shaped and not, with last repeats cut short.
TEST_P(SynthesisOracle, WholeNumberTonesThatRepeat) {
    const std::int16_t mains[] = {440, 1000, 20, 3000, 262}; // 262: no short repeat
    const TTGWave waves[] = {tgSine, tgSquare, tgTriangle, tgSawtooth};
    const tonegen::EnvelopeParameters shape{10, 5, 20, 50, 30};
    // Counts the cases and also varies them: it picks the waveforms and the duration. Adding or
    // reordering a loop therefore changes the tone each combination gets. With built at 5, the
    // main tone is a square, level 0 a square, level 1 a triangle, and the tone lasts 206 ms.
    int built = 0;
    for (const std::int16_t main : mains) {
        for (const bool bits16 : {true, false}) {
            for (const bool hiQ : {true, false}) {
                for (const bool stereo : {false, true}) {
                    for (const bool envelope : {false, true}) {
                        const tonegen::SampleFormat format = Format(bits16, hiQ, stereo);
                        tonegen::ToneParameters tone = synthtest::MainTone(main, waves[built % 4]);
                        for (std::size_t level = 0; level < 8; ++level) {
                            // Levels of 3 to 10 sum to 52 and leave 48 % for the main tone, so all
                            // nine partials are heard. Noise is absent from the waveforms because
                            // it would not repeat.
                            tone.AMAmplitudes[level] = static_cast<std::int16_t>(3 + level);
                            tone.AMWaveforms[level] = waves[(built + level) % 4];
                        }
                        const std::int32_t size =
                            tonegen::SampleDataSize(format, static_cast<std::int16_t>(201 + built));
                        std::vector<std::uint8_t> fast = synthtest::SilentData(format, size);
                        std::vector<std::uint8_t> expected = fast;
                        // The fast path shapes the samples during synthesis, through the shaper it
                        // is handed, while the reference builds the whole tone and applies the
                        // envelope afterwards. Both orders must give the same bytes, also where a
                        // repeat is copied, since the envelope itself does not repeat.
                        tonegen::SynthesizeTone(
                            fast.data(), size, format, tone,
                            envelope ? tonegen::EnvelopeShaper(shape, size, format, V())
                                     : tonegen::BlockShaper{},
                            V());
                        tonegen::reference::SynthesizeTone(expected.data(), size, format, tone);
                        // Has to follow the reference synthesis, because it works in place on the
                        // finished samples.
                        if (envelope) {
                            tonegen::reference::ApplyEnvelope(expected.data(), size, format, shape);
                        }
                        const auto diff = std::mismatch(fast.begin(), fast.end(), expected.begin());
                        EXPECT_TRUE(diff.first == fast.end())
                            << main << " Hz, " << (bits16 ? "16-bit " : "8-bit ")
                            << (hiQ ? "HiQ " : "LoQ ") << (stereo ? "stereo" : "mono")
                            << (envelope ? " shaped" : "") << ": first difference at byte "
                            << (diff.first - fast.begin());
                        ++built;
                    }
                }
            }
        }
    }
}

// Noise is drawn a vector of lanes at a time, its generator jumping ahead, in chunks: the cases
// cross chunk ends and take ranges below and above 2^16 (a main tone pushed past full scale by
// negative levels), with a second noise partial continuing the generator.
TEST_P(SynthesisOracle, NoiseInEveryRange) {
    const std::int16_t negativeLevels[] = {0, -67, -1000, -32768};
    for (const std::int16_t negative : negativeLevels) {
        for (const bool bits16 : {true, false}) {
            for (const bool hiQ : {true, false}) {
                for (const bool stereo : {false, true}) {
                    tonegen::ToneParameters tone = synthtest::MainTone(440, tgNoise);
                    // With the second level at 7, the main noise stands at 93, 160, 1093 and 32861
                    // % for the four negative values. The 7 % noise is the partial that continues
                    // the generator.
                    tone.AMAmplitudes = {negative, 7};
                    tone.AMWaveforms = {tgSine, tgNoise};
                    const tonegen::SampleFormat format = Format(bits16, hiQ, stereo);
                    ExpectSameAsReference({"noise beside a level of " + std::to_string(negative) +
                                               (bits16 ? " %, 16-bit" : " %, 8-bit") +
                                               (hiQ ? " HiQ" : " LoQ") + (stereo ? " stereo" : ""),
                                           format, tonegen::SampleDataSize(format, 110), tone},
                                          V());
                }
            }
        }
    }
}

TEST_P(SynthesisOracle, LargeDataAtAnyAddress) {
    // Frames are stored a vector at a time from the first 16-byte boundary on; the data may
    // start anywhere.
    tonegen::ToneParameters tone = synthtest::MainTone(523, tgSquare);
    // The levels take 60 % and leave 40 % for the main square.
    tone.AMAmplitudes = {30, 20, 10};
    tone.AMWaveforms = {tgTriangle, tgNoise, tgSawtooth};
    for (const bool bits16 : {true, false}) {
        for (const bool stereo : {false, true}) {
            const tonegen::SampleFormat format = Format(bits16, true, stereo);
            // 1048579 bytes: large, and odd, so formats with frames of more than one byte end in a
            // partial frame.
            const std::int32_t size = (1 << 20) + 3;
            // Offset 1 puts even 16-bit samples on odd addresses; 2 and 12 keep them even but
            // change the distance to the next 16-byte boundary.
            for (const std::size_t offset : {0, 1, 2, 12}) {
                // The 64 bytes behind the data and the offset bytes before it hold the fill byte.
                // Nothing may write to them.
                std::vector<std::uint8_t> fast(static_cast<std::size_t>(size) + 64 + offset,
                                               format.FillByte());
                std::vector<std::uint8_t> expected = fast;
                tonegen::SynthesizeTone(fast.data() + offset, size, format, tone, {}, V());
                tonegen::reference::SynthesizeTone(expected.data() + offset, size, format, tone);
                // Compares the whole vectors and not just the tone, so a store outside the data
                // shows up as a difference.
                EXPECT_TRUE(fast == expected)
                    << (bits16 ? "16-bit" : "8-bit") << (stereo ? " stereo" : " mono")
                    << " at offset " << offset;
            }
        }
    }
}

// Runs each test above once per fast variant. The variant's name becomes part of the test name, so
// names must be unique and limited to characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Fast, SynthesisOracle, testing::ValuesIn(synthtest::FastVariants),
                         [](const auto& param) { return tonegen::VariantName(param.param); });

} // namespace
