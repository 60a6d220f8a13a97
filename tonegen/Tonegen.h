#pragma once
// TToneGen, the tone generator: synthesises one tone (a main tone and eight AM level partials,
// optionally shaped by an ADSR envelope) as a complete RIFF/WAVE image in memory, plays it through
// the process-wide sound output, and writes it to a file.
//
// Numeric properties are clamped by their setters, never refused. Truth values are 32-bit: 0 is
// false, anything else true, and the component writes true as -1.
//
// Threads: an instance belongs to the thread that uses it (in the editor, the user-interface
// thread); its members are not safe to call on one instance from two threads at once. Different
// instances may be created, used and destroyed on different threads at the same time: the
// instance count and the device volume it saves and restores are shared safely, and so is the
// process-wide sound output, where the last Play, PlayADSR or Stop of any thread wins.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Component.h"
#include "ToneTypes.h"

// The 44-byte RIFF/WAVE PCM header at the start of every image (little-endian fields).
#pragma pack(push, 1)
struct TWaveHeader {
    char RiffId[4];              // "RIFF"
    std::uint32_t RiffSize;      // N + 36
    char WaveId[4];              // "WAVE"
    char FmtId[4];               // "fmt "
    std::uint32_t FmtSize;       // 16
    std::uint16_t FormatTag;     // 1, integer PCM
    std::uint16_t Channels;      // 1 or 2
    std::uint32_t SampleRate;    // 96000 or 44100
    std::uint32_t ByteRate;      // Channels * SampleRate * BitsPerSample / 8
    std::uint16_t BlockAlign;    // Channels * BitsPerSample / 8
    std::uint16_t BitsPerSample; // 16 or 8
    char DataId[4];              // "data"
    std::uint32_t DataSize;      // N
};
#pragma pack(pop)
static_assert(sizeof(TWaveHeader) == 44);

// The component's interface spells its parameters in PascalCase (SetFrequency(Value)), as its
// units do (tonegen/component/.clang-tidy).
// NOLINTBEGIN(readability-identifier-naming)

// Value when Min <= Value <= Max, else the nearer bound (signed 16-bit comparisons).
std::int16_t LimitValue(std::int16_t Min, std::int16_t Max, std::int16_t Value);
// LimitValue(0, 100, Value).
std::int16_t GetPercentage(std::int16_t Value);

// Frequency in Hz (20..20000) of a note name against the current octave, or 0 for an invalid
// name. A valid name stores the octave in effect into Octave; an invalid one leaves it alone.
// Names: an optional octave part ("O" and a digit, or a run of "<" and ">"), a letter A..G and
// an optional accidental ("+", "#" or "-"); or "N" and a note number 0..121 in the integer
// notation of platform::StrToInt. Blanks and control characters around the name are ignored;
// case is not significant.
std::int32_t NoteToFrequency(const std::string& Note, std::int32_t& Octave);

class TToneGen : public platform::TComponent {
  public:
    explicit TToneGen(platform::TComponent* Owner);
    ~TToneGen() override;

    // Properties: each reads its field; setters clamp and raise the change flags.
    std::int16_t Frequency() const { return FFrequency; } // Hz, 20..20000, default 440
    void SetFrequency(std::int16_t Value);
    std::int16_t Duration() const { return FDuration; } // ms, 10..32767, default 100
    void SetDuration(std::int16_t Value);
    TTGWave Waveform() const { return FWaveform; } // default tgSine
    void SetWaveform(TTGWave Value);
    std::int16_t Attack() const { return FAttack; } // percent of the tone, default 10
    void SetAttack(std::int16_t Value);
    std::int16_t Hold() const { return FHold; } // default 5
    void SetHold(std::int16_t Value);
    std::int16_t Decay() const { return FDecay; } // default 20
    void SetDecay(std::int16_t Value);
    std::int16_t Sustain() const { return FSustain; } // sustain level, percent, default 50
    void SetSustain(std::int16_t Value);
    std::int16_t Release() const { return FRelease; } // default 30
    void SetRelease(std::int16_t Value);
    // Async and Loop have no setter logic: a write stores straight into the field.
    TTGBool Async() const { return FAsync; } // default true
    void SetAsync(TTGBool Value) { FAsync = Value; }
    TTGBool Loop() const { return FLoop; } // default false
    void SetLoop(TTGBool Value) { FLoop = Value; }
    TTGResolution Resolution() const { return FResolution; } // default tg16Bit
    void SetResolution(TTGResolution Value);
    TTGQuality Quality() const { return FQuality; } // default tgHiQ
    void SetQuality(TTGQuality Value);
    std::int16_t LeftVolume() const { return FLeftVolume; } // percent, default 100
    void SetLeftVolume(std::int16_t Value);
    std::int16_t RightVolume() const { return FRightVolume; } // percent, default 100
    void SetRightVolume(std::int16_t Value);
    TTGBool Stereo() const { return FStereo; } // default false
    void SetStereo(TTGBool Value);
    TTGAMLevel AMLevel() const { return FAMLevel; } // the level the three AM properties edit
    void SetAMLevel(TTGAMLevel Value);
    std::int16_t AMAmplitude() const { return FAMAmplitude; } // percent
    void SetAMAmplitude(std::int16_t Value);
    TTGWave AMWaveform() const { return FAMWaveform; }
    void SetAMWaveform(TTGWave Value);
    float AMFrequency() const { return FAMFrequency; } // Hz, or a factor of Frequency
    void SetAMFrequency(float Value);
    TTGBool AMUseMultiplier() const { return FAMUseMultiplier; } // default true
    void SetAMMultiplier(TTGBool Value);

    // Builds the plain image when a parameter changed since the last plain build, then plays it:
    // synchronously (returns when the tone has sounded), asynchronously or looped. The build
    // raises what CreateWaveform raises (platform::EZeroDivide, platform::EInvalidOp); then
    // nothing plays and there is no image. With no memory for the image nothing plays either.
    void Play();
    // The same with the ADSR envelope applied; raises as Play does.
    void PlayADSR();
    // Ends whatever sound the process is playing, whichever instance started it.
    void Stop();
    // Writes LeftVolume and RightVolume to the device.
    void PresetVolume();
    // Applies the volume and builds the plain (Prepare) or enveloped (PrepareADSR) image now,
    // whatever the change flags say. Both raise as Play does, and leave no image then.
    void Prepare();
    void PrepareADSR();

    // Sets every AM level to amplitude 0, tgSine and frequency (index + 1) / 2.
    void ResetAM();
    // Sets one level's entries directly, without clamping and without touching the AM copies.
    void SetAMParameter(TTGAMLevel Level, float Frequency, std::int16_t Amplitude, TTGWave Wave);

    // The WAV image of the last successful build (44-byte header, samples, 32-byte tail), or
    // null. It stays the component's and lives until the next build or destruction.
    const std::uint8_t* GetDataBuffer() const { return FDataBuffer.get(); }
    // Size in bytes of that image, tail included; 0 when there is none.
    std::int32_t GetDataSize() const { return FDataSize; }
    // Writes the whole image (tail included) to FileName, replacing any file of that name.
    // Returns false when there is no image (none built yet, or the last build raised or had no
    // memory) or the file cannot be created or fully written.
    bool ExportFile(const std::string& FileName) const;

    // Set the main frequency, or one AM level's frequency, by note name (see NoteToFrequency).
    // SetNote returns the frequency set, or 0; SetAMNote the value stored in the level
    // (a factor of Frequency while AMUseMultiplier is true), or 0.0.
    std::int32_t SetNote(const std::string& Note);
    float SetAMNote(TTGAMLevel Level, const std::string& Note);

    // Number of live instances; the device volume found when the first instance was created.
    // The first instance created saves the device volume, the last one destroyed restores it;
    // both are safe from any thread.
    static std::int32_t InstanceCount();
    static std::uint32_t GetOriginalVolume();

    // Declares the raw stored property "AMArrayData", the 100-byte form of the AM level table.
    void DefineProperties(platform::TFiler& Filer) override;

  protected:
    // Builds a new image from the parameters; with ADSR true the envelope is applied too.
    // Returns false when no memory was available. Raises platform::EZeroDivide for a triangle
    // level whose half period is 0 samples and platform::EInvalidOp for a level frequency that
    // has no 64-bit integer form. After a false return or a raise there is no image.
    TTGBool CreateWaveform(TTGBool ADSR);
    // Fills Header for the given format and data size N.
    static void MakeWaveHeader(TTGBool Stereo, TTGBool Bits16, TTGBool HiQ, TWaveHeader& Header,
                               std::int32_t N);
    // Applies the envelope in place to the Size bytes of sample data at Buffer.
    void ADSRWaveform(std::uint8_t* Buffer, std::int32_t Size, TTGBool Stereo);
    // Sets the change flags as a finished envelope leaves them.
    void EnvelopeApplied();
    // Play and PlayADSR: rebuilds the image (with the envelope when ADSR) where the parameters
    // changed or Stale says the image is not of that kind, then plays it.
    void PlayBuilt(TTGBool ADSR, TTGBool Stale);
    // The step that Play and PlayADSR share: stop, apply the volume, hand the image over.
    void PlayWave();
    void SetVolume();
    std::uint32_t GetVolume();
    void WriteAMArrayData(platform::TStream& Stream);
    void ReadAMArrayData(platform::TStream& Stream);

    TTGBool FWaveChanged = tgTrue;
    TTGBool FADSRWaveStale = tgTrue;
    TTGBool FPlainWaveStale = tgTrue;
    TTGBool FIdle = tgTrue;
    // The WAV image, the component's alone; a build of the same size writes over it, any other
    // replaces it. Its deleter (the block is mapped or from the heap) stays out of sight.
    std::shared_ptr<std::uint8_t[]> FDataBuffer;
    std::int32_t FDataSize = 0;
    std::int16_t FFrequency = 440;
    std::int16_t FDuration = 100;
    TTGWave FWaveform = tgSine;
    std::int16_t FAttack = 10;
    std::int16_t FHold = 5;
    std::int16_t FDecay = 20;
    std::int16_t FSustain = 50;
    std::int16_t FRelease = 30;
    TTGBool FAsync = tgTrue;
    TTGBool FLoop = tgFalse;
    TTGResolution FResolution = tg16Bit;
    TTGQuality FQuality = tgHiQ;
    std::int16_t FLeftVolume = 100;
    std::int16_t FRightVolume = 100;
    std::uint32_t FWaveOutDevice = 0;
    TTGBool FStereo = tgFalse;
    std::int16_t FAMAmplitude = 0;
    TTGWave FAMWaveform = tgSine;
    float FAMFrequency = 0.5f;
    TTGBool FAMUseMultiplier = tgTrue;
    std::int32_t FOctave = 4;
    TTGAMLevel FAMLevel = tgAMLevel1;
    std::array<std::int16_t, TGAMLevelCount> FAMAmplitudes{};
    std::array<TTGWave, TGAMLevelCount> FAMWaveforms{};
    std::array<float, TGAMLevelCount> FAMFrequencies{};
    std::array<std::int32_t, TGAMLevelCount> FAMOctaves{};
};

// NOLINTEND(readability-identifier-naming)
