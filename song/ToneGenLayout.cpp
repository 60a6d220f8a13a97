#include "ToneGenLayout.h"

#include <bit>

namespace {

void PutWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

// Leaves the loading state however the layout ends.
class TLoadingState {
  public:
    explicit TLoadingState(platform::TComponent& component) : FComponent(component) {
        FComponent.BeginLoading();
    }
    ~TLoadingState() { FComponent.EndLoading(); }
    TLoadingState(const TLoadingState&) = delete;
    TLoadingState& operator=(const TLoadingState&) = delete;

  private:
    platform::TComponent& FComponent;
};

} // namespace

std::vector<std::uint8_t> ToneGen1AMArrayData() {
    std::vector<std::uint8_t> bytes;
    PutWord(bytes, TGAMLevelCount - 1);
    for (int k = 0; k < TGAMLevelCount; ++k) {
        PutWord(bytes, 0);
        PutWord(bytes, k < 4 ? tgSquare : tgSine);
        PutWord(bytes, std::bit_cast<std::uint32_t>(static_cast<float>(k + 1) / 2.0f));
    }
    return bytes;
}

void ApplyToneGen1Layout(TToneGen& toneGen) {
    TLoadingState loading(toneGen);
    toneGen.SetWaveform(tgSquare);
    toneGen.SetAttack(0);
    toneGen.SetHold(0);
    toneGen.SetDecay(0);
    toneGen.SetSustain(0);
    toneGen.SetRelease(0);
    toneGen.SetAsync(tgFalse);
    toneGen.SetAMLevel(tgAMLevel4);
    toneGen.SetAMAmplitude(0);
    toneGen.SetAMWaveform(tgSquare);
    toneGen.SetAMFrequency(2.0f);
    toneGen.SetAMMultiplier(tgFalse);
    platform::TMemoryStream stored(ToneGen1AMArrayData());
    toneGen.ReadBinaryProperty("AMArrayData", stored);
}
