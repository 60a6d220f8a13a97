/*
 * Puts a tone generator into its stored state by calling its setters between the start and end of
 * loading, then feeding it the AM table as a stream. The values come from a default TrackSound, so
 * the component and the song's default sound agree.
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
    // The generator's own sound is the plain one; the AM properties show its fourth level.
    const TrackSound sound{};
    const AMLevelSound& shown = sound.AMLevels[tgAMLevel4];
    // Stands ahead of the first setter and lasts until the function is left, so the table is still
    // read in the loading state, and a throw ends that state too.
    TLoadingState loading(toneGen);
    toneGen.SetWaveform(sound.Waveform);
    toneGen.SetAttack(sound.Attack);
    toneGen.SetHold(sound.Hold);
    toneGen.SetDecay(sound.Decay);
    toneGen.SetSustain(sound.Sustain);
    toneGen.SetRelease(sound.Release);
    toneGen.SetAsync(tgFalse);
    toneGen.SetAMLevel(tgAMLevel4);
    toneGen.SetAMAmplitude(shown.Amplitude);
    toneGen.SetAMWaveform(shown.Waveform);
    toneGen.SetAMFrequency(shown.Frequency);
    toneGen.SetAMMultiplier(sound.AMUseMultiplier ? tgTrue : tgFalse);
    platform::TMemoryStream stored(AMArrayData(sound.AMLevels));
    toneGen.ReadBinaryProperty("AMArrayData", stored);
}
