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
    if (view.bitsPerSample == 8) {
        return static_cast<std::int16_t>((view.data[index] - 128) * 256);
    }
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(view.data[2 * index] | view.data[2 * index + 1] << 8));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<platform::WaveView> view = platform::ParseWaveImage(data, size);
    if (!view) {
        return 0;
    }
    if ((view->channels != 1 && view->channels != 2) ||
        (view->bitsPerSample != 8 && view->bitsPerSample != 16) ||
        view->sampleRate < platform::MinWaveRate || view->sampleRate > platform::MaxWaveRate) {
        InvariantBroken("the view describes a format the output does not play");
    }
    const std::size_t frameBytes = std::size_t{view->channels} * view->bitsPerSample / 8;
    if (view->data < data + 12 || view->data > data + size ||
        view->frameCount > static_cast<std::size_t>(data + size - view->data) / frameBytes) {
        InvariantBroken("the view reaches outside the buffer");
    }
    // Resampling multiplies the frames by up to 96; keep a run's inputs quick.
    if (view->frameCount * (platform::kDeviceRate / view->sampleRate + 1) > 1 << 20) {
        return 0;
    }
    const std::optional<std::vector<std::int16_t>> device = platform::ConvertWaveToDevice(*view);
    if (!device || device->size() % 2 != 0) {
        InvariantBroken("the conversion failed or gave a partial frame");
    }
    if (view->sampleRate == platform::kDeviceRate) {
        if (device->size() != 2 * view->frameCount) {
            InvariantBroken("a conversion at the device rate changed the frame count");
        }
        for (std::size_t i = 0; i < view->frameCount; ++i) {
            const std::size_t left = view->channels == 1 ? i : 2 * i;
            const std::size_t right = view->channels == 1 ? i : 2 * i + 1;
            if ((*device)[2 * i] != DeviceSample(*view, left) ||
                (*device)[2 * i + 1] != DeviceSample(*view, right)) {
                InvariantBroken("a conversion at the device rate changed a sample");
            }
        }
    }
    return 0;
}
