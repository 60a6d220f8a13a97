#include "Tonegen.h"

#include <atomic>
#include <mutex>

#include "SoundOutput.h"
#include "ToneLimits.h"

namespace {

// Shared by every instance: the first one created saves the device volume, the last one
// destroyed gives it back. Instances may come and go on several threads at once, so the count
// changes and the volume is saved or restored under one lock: otherwise a last destruction could
// restore the volume after a new first creation has saved it, or not at all.
std::mutex InstancesLock;
std::atomic<std::int32_t> ToneGenInstances{0};
std::atomic<std::uint32_t> OriginalVolume{0};

} // namespace

std::int16_t LimitValue(std::int16_t Min, std::int16_t Max, std::int16_t Value) {
    if (Min <= Value && Value <= Max) {
        return Value;
    }
    return Value < Min ? Min : Max;
}

std::int16_t GetPercentage(std::int16_t Value) {
    return LimitValue(tonegen::MinPercentage, tonegen::MaxPercentage, Value);
}

TToneGen::TToneGen(platform::TComponent* Owner) : platform::TComponent(Owner) {
    ResetAM();
    FAMFrequency = FAMFrequencies[FAMLevel];
    FAMWaveform = FAMWaveforms[FAMLevel];
    FAMAmplitude = FAMAmplitudes[FAMLevel];
    FAMOctaves.fill(FOctave);
    FWaveOutDevice = 0;
    const std::lock_guard<std::mutex> Guard(InstancesLock);
    if (InstanceCount() == 0) {
        OriginalVolume = GetVolume();
        SetVolume();
    }
    ++ToneGenInstances;
}

TToneGen::~TToneGen() {
    Stop();
    FDataBuffer.reset();
    FDataSize = 0;
    const std::lock_guard<std::mutex> Guard(InstancesLock);
    if (--ToneGenInstances == 0) {
        platform::waveOutSetVolume(FWaveOutDevice, GetOriginalVolume());
    }
}

std::int32_t TToneGen::InstanceCount() {
    return ToneGenInstances;
}

std::uint32_t TToneGen::GetOriginalVolume() {
    return OriginalVolume;
}

void TToneGen::SetFrequency(std::int16_t Value) {
    FFrequency = LimitValue(tonegen::MinFrequency, tonegen::MaxFrequency, Value);
    FWaveChanged = tgTrue;
}

void TToneGen::SetDuration(std::int16_t Value) {
    FDuration = LimitValue(tonegen::MinDuration, tonegen::MaxDuration, Value);
    FWaveChanged = tgTrue;
}

void TToneGen::SetWaveform(TTGWave Value) {
    FWaveform = Value;
    FWaveChanged = tgTrue;
}

void TToneGen::SetAttack(std::int16_t Value) {
    FAttack = GetPercentage(Value);
    FADSRWaveStale = tgTrue;
}

void TToneGen::SetHold(std::int16_t Value) {
    FHold = GetPercentage(Value);
    FADSRWaveStale = tgTrue;
}

void TToneGen::SetDecay(std::int16_t Value) {
    FDecay = GetPercentage(Value);
    FADSRWaveStale = tgTrue;
}

void TToneGen::SetSustain(std::int16_t Value) {
    FSustain = GetPercentage(Value);
    FADSRWaveStale = tgTrue;
}

void TToneGen::SetRelease(std::int16_t Value) {
    FRelease = GetPercentage(Value);
    FADSRWaveStale = tgTrue;
}

void TToneGen::SetResolution(TTGResolution Value) {
    FResolution = Value;
    FWaveChanged = tgTrue;
}

void TToneGen::SetQuality(TTGQuality Value) {
    FQuality = Value;
    FWaveChanged = tgTrue;
}

void TToneGen::SetStereo(TTGBool Value) {
    FStereo = Value;
    FWaveChanged = tgTrue;
}

// While a sound of ours may still be playing, the new level waits for the next play, which
// applies both levels before it starts.
void TToneGen::SetLeftVolume(std::int16_t Value) {
    FLeftVolume = GetPercentage(Value);
    if (IsLoading() || FIdle != tgFalse) {
        SetVolume();
    }
}

void TToneGen::SetRightVolume(std::int16_t Value) {
    FRightVolume = GetPercentage(Value);
    if (IsLoading() || FIdle != tgFalse) {
        SetVolume();
    }
}

void TToneGen::Stop() {
    platform::PlaySound(nullptr, 0, 0);
    FIdle = tgTrue;
}

void TToneGen::SetVolume() {
    const std::int32_t Left = std::int32_t{FLeftVolume} * 65535 / 100;
    const std::int32_t Right = std::int32_t{FRightVolume} * 65535 / 100;
    const std::uint32_t Word =
        static_cast<std::uint32_t>(Left) + static_cast<std::uint32_t>(Right) * 65536u;
    platform::waveOutSetVolume(FWaveOutDevice, Word);
}

std::uint32_t TToneGen::GetVolume() {
    std::uint32_t Word = 0;
    platform::WAVEOUTCAPS Caps;
    platform::waveOutGetDevCaps(FWaveOutDevice, Caps);
    platform::waveOutGetVolume(FWaveOutDevice, Word);
    // A device with one level keeps it in the low half; report it for both channels.
    if ((Caps.dwSupport & platform::WAVECAPS_LRVOLUME) == 0) {
        Word = Word + Word * 65536u;
    }
    return Word;
}
