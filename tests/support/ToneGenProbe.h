#pragma once
// The one test-support door into TToneGen: its protected steps and state, for the suites, the
// benchmarks and the fuzz targets that check them. Not part of the library's face.

#include <cstdint>
#include <vector>

#include "Tonegen.h"

class TToneGenProbe : public TToneGen {
  public:
    explicit TToneGenProbe(platform::TComponent* owner = nullptr) : TToneGen(owner) {}

    using TToneGen::ADSRWaveform;
    using TToneGen::CreateWaveform;
    using TToneGen::GetVolume;
    using TToneGen::MakeWaveHeader;
    using TToneGen::ReadAMArrayData;
    using TToneGen::SetVolume;
    using TToneGen::WriteAMArrayData;

    using TToneGen::FADSRWaveStale;
    using TToneGen::FAMAmplitude;
    using TToneGen::FAMAmplitudes;
    using TToneGen::FAMFrequencies;
    using TToneGen::FAMFrequency;
    using TToneGen::FAMLevel;
    using TToneGen::FAMOctaves;
    using TToneGen::FAMUseMultiplier;
    using TToneGen::FAMWaveform;
    using TToneGen::FAMWaveforms;
    using TToneGen::FDataSize;
    using TToneGen::FIdle;
    using TToneGen::FOctave;
    using TToneGen::FPlainWaveStale;
    using TToneGen::FWaveChanged;
    using TToneGen::FWaveOutDevice;

    // The image block itself, writable, or null.
    std::uint8_t* Block() { return FDataBuffer.get(); }

    void SetFlags(TTGBool changed, TTGBool adsrStale, TTGBool plainStale) {
        FWaveChanged = changed;
        FADSRWaveStale = adsrStale;
        FPlainWaveStale = plainStale;
    }
    void ClearChangeFlags() { SetFlags(tgFalse, tgFalse, tgFalse); }

    // A copy of the image, or nothing when there is none.
    std::vector<std::uint8_t> Image() const {
        const std::uint8_t* data = GetDataBuffer();
        return data == nullptr ? std::vector<std::uint8_t>{}
                               : std::vector<std::uint8_t>(data, data + GetDataSize());
    }
};
