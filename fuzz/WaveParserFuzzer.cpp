// Any bytes as a WAV image: a view the parser returns describes a format the output plays and
// lies wholly inside the buffer; the conversion to the device format keeps every frame at the
// device rate, exactly as the view's samples say.
#include "ScratchFile.h"
#include "SoundOutput.h"
#include "WaveConverter.h"
#include "WaveParser.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

std::int16_t DeviceSample(const platform::WaveView& view, std::size_t index) {
    if (view.BitsPerSample == 8) {
        return static_cast<std::int16_t>((view.Data[index] - 128) * 256);
    }
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(view.Data[2 * index] | view.Data[2 * index + 1] << 8));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<platform::WaveView> view = platform::ParseWaveImage(data, size);
    if (!view) {
        return 0;
    }
    if ((view->Channels != 1 && view->Channels != 2) ||
        (view->BitsPerSample != 8 && view->BitsPerSample != 16) ||
        view->SampleRate < platform::MinWaveRate || view->SampleRate > platform::MaxWaveRate) {
        InvariantBroken("the view describes a format the output does not play");
    }
    const std::size_t frameBytes = std::size_t{view->Channels} * view->BitsPerSample / 8;
    if (view->Data < data + 12 || view->Data > data + size ||
        view->FrameCount > static_cast<std::size_t>(data + size - view->Data) / frameBytes) {
        InvariantBroken("the view reaches outside the buffer");
    }
    // Resampling multiplies the frames by up to 96; keep a run's inputs quick.
    if (view->FrameCount * (platform::DeviceRate / view->SampleRate + 1) > 1 << 20) {
        return 0;
    }
    const std::optional<std::vector<std::int16_t>> device = platform::ConvertWaveToDevice(*view);
    if (!device || device->size() % 2 != 0) {
        InvariantBroken("the conversion failed or gave a partial frame");
    }
    if (view->SampleRate == platform::DeviceRate) {
        if (device->size() != 2 * view->FrameCount) {
            InvariantBroken("a conversion at the device rate changed the frame count");
        }
        for (std::size_t i = 0; i < view->FrameCount; ++i) {
            const std::size_t left = view->Channels == 1 ? i : 2 * i;
            const std::size_t right = view->Channels == 1 ? i : 2 * i + 1;
            if ((*device)[2 * i] != DeviceSample(*view, left) ||
                (*device)[2 * i + 1] != DeviceSample(*view, right)) {
                InvariantBroken("a conversion at the device rate changed a sample");
            }
        }
    }
    return 0;
}
