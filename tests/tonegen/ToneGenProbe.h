#pragma once
// A TToneGen whose protected state the component tests read and set directly.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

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
            return {};
        }
        return {FDataBuffer, FDataBuffer + FDataSize};
    }
};

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        const char* Base = std::getenv("TMPDIR");
        std::string Pattern =
            std::string(Base != nullptr && *Base != '\0' ? Base : "/tmp") + "/qmv-tonegen-XXXXXX";
        std::vector<char> Name(Pattern.begin(), Pattern.end());
        Name.push_back('\0');
        if (::mkdtemp(Name.data()) != nullptr) {
            FPath = Name.data();
        }
    }
    ~TempFolder() {
        if (!FPath.empty()) {
            std::error_code Ignored;
            std::filesystem::remove_all(FPath, Ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Valid() const { return !FPath.empty(); }
    std::string operator/(const std::string& Name) const { return FPath + "/" + Name; }

  private:
    std::string FPath;
};
