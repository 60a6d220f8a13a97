#include <cerrno>
#include <cstddef>

#include <fcntl.h>
#include <unistd.h>

#include "SoundOutput.h"
#include "Tonegen.h"
#include "WriteAll.h"

void TToneGen::Play() {
    PlayBuilt(tgFalse, FPlainWaveStale);
}

void TToneGen::PlayADSR() {
    PlayBuilt(tgTrue, FADSRWaveStale);
}

void TToneGen::PlayBuilt(TTGBool ADSR, TTGBool Stale) {
    if (FWaveChanged != tgFalse || Stale != tgFalse) {
        CreateWaveform(ADSR);
    }
    FIdle = tgFalse;
    PlayWave();
    FIdle = (FAsync == tgFalse && FLoop == tgFalse) ? tgTrue : tgFalse;
}

void TToneGen::PlayWave() {
    Stop();
    SetVolume();
    std::uint32_t Flags = platform::SND_MEMORY;
    if (FLoop != tgFalse) {
        // The output only loops an asynchronous sound, so Loop implies Async.
        Flags |= platform::SND_ASYNC | platform::SND_LOOP;
    } else if (FAsync != tgFalse) {
        Flags |= platform::SND_ASYNC;
    }
    if (FDataBuffer != nullptr) {
        platform::PlaySound(FDataBuffer.get(), static_cast<std::size_t>(FDataSize), Flags);
    }
}

void TToneGen::Prepare() {
    SetVolume();
    CreateWaveform(tgFalse);
}

void TToneGen::PrepareADSR() {
    SetVolume();
    CreateWaveform(tgTrue);
}

void TToneGen::PresetVolume() {
    SetVolume();
}

bool TToneGen::ExportFile(const std::string& FileName) const {
    if (FDataBuffer == nullptr) {
        return false;
    }
    const int Fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (Fd < 0) {
        return false;
    }
    // A write may store fewer bytes than asked (a signal, a pipe, a nearly full disk); keep going
    // until the whole image is out, so that true always means a complete file.
    const bool Written =
        platform::WriteAll(Fd, FDataBuffer.get(), static_cast<std::size_t>(FDataSize));
    // Some file systems only report a failed write when the file is closed.
    const bool Closed = ::close(Fd) == 0;
    return Written && Closed;
}
