/*
 * Gives a tone generator its fixed settings and then its AM array, read from stored bytes, all
 * while the component is in its loading state.
 */
#include "ToneGenLayout.h"

#include "Tonegen.h"

namespace {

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

void ApplyToneGen1Layout(TToneGen& toneGen) {
    // Must come before the first setter. Being the first local, it is destroyed last, so
    // EndLoading runs after the stream is gone, and also when a setter throws.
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
