/*
 * Opens protected methods and fields of TToneGen through using-declarations, so that tests can
 * call, read and set them without being friends of the class. The probe holds no data of its own,
 * and its helpers work on the component's flags and buffer.
 */
#pragma once
// A TToneGen whose protected state the component tests read and set directly.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

#include "TempFolder.h"
#include "Tonegen.h"

class TToneGenProbe : public TToneGen {
  public:
    using TToneGen::TToneGen;

    using TToneGen::CreateWaveform;
    using TToneGen::GetVolume;
    using TToneGen::ReadAMArrayData;
    using TToneGen::SetVolume;
    using TToneGen::WriteAMArrayData;

    using TToneGen::FADSRWaveStale;
    using TToneGen::FAMAmplitudes;
    using TToneGen::FAMFrequencies;
    using TToneGen::FAMOctaves;
    using TToneGen::FAMWaveforms;
    using TToneGen::FDataBuffer;
    using TToneGen::FDataSize;
    using TToneGen::FIdle;
    using TToneGen::FOctave;
    using TToneGen::FPlainWaveStale;
    using TToneGen::FWaveChanged;
    using TToneGen::FWaveOutDevice;

    void ClearChangeFlags() {
        FWaveChanged = tgFalse;
        FADSRWaveStale = tgFalse;
        FPlainWaveStale = tgFalse;
    }

    std::vector<std::uint8_t> Image() const {
        if (FDataBuffer == nullptr) {
            // After a failed build the buffer is null, and the copy is then empty.
            return {};
        }
        return {FDataBuffer, FDataBuffer + FDataSize};
    }
};
