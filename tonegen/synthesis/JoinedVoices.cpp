// Voices that go through a block together: the periodic voices of one lane width add into each
// vector of lanes in one load and store, the others follow one by one.

#include <cstdint>
#include <memory>
#include <vector>

#include "PeriodicVoice.h"
#include "Voice.h"

namespace tonegen {

namespace {

// Joins the periodic voices of one lane width among voices that stopped at the same frame; the
// others go one by one after them. Sums wrap, so the order of the voices does not matter.
template <typename Lane>
bool RenderTogetherAs(const std::vector<std::unique_ptr<Voice>>& voices, std::uint8_t* accumulator,
                      std::int64_t first, std::int64_t end, const VoicePass& pass) {
    PeriodicVoice<Lane>* joined[PartialCount];
    Voice* alone[PartialCount];
    int joinedCount = 0;
    int aloneCount = 0;
    for (const std::unique_ptr<Voice>& voice : voices) {
        // Only periodic voices have a joined lane width.
        auto* periodic = voice->JoinedLaneBytes() == static_cast<int>(sizeof(Lane))
                             ? static_cast<PeriodicVoice<Lane>*>(voice.get())
                             : nullptr;
        if (periodic != nullptr &&
            (joinedCount == 0 || periodic->NextFrame() == joined[0]->NextFrame())) {
            joined[joinedCount++] = periodic;
        } else {
            alone[aloneCount++] = voice.get();
        }
    }
    if (joinedCount == 0) {
        return false;
    }
    VoicePass joinedPass = pass;
    if (aloneCount != 0) {
        joinedPass.Frames = nullptr;
    }
    PeriodicVoice<Lane>::RenderJoined(joined, joinedCount, accumulator, first, end, joinedPass);
    for (int v = 0; v < aloneCount; ++v) {
        VoicePass alonePass;
        if (v == aloneCount - 1) {
            alonePass.Frames = pass.Frames;
            alonePass.Channels = pass.Channels;
        }
        alone[v]->Render(accumulator, first, end, alonePass);
    }
    return true;
}

} // namespace

void RenderTogether(const std::vector<std::unique_ptr<Voice>>& voices, std::uint8_t* accumulator,
                    std::int64_t first, std::int64_t end, const VoicePass& pass) {
    if (voices.size() <= static_cast<std::size_t>(PartialCount) &&
        (RenderTogetherAs<std::uint16_t>(voices, accumulator, first, end, pass) ||
         RenderTogetherAs<std::uint8_t>(voices, accumulator, first, end, pass))) {
        return;
    }
    if (voices.empty()) {
        return;
    }
    const std::size_t last = voices.size() - 1;
    for (std::size_t v = 0; v <= last; ++v) {
        VoicePass one = v == 0 ? pass : VoicePass{};
        one.Frames = v == last ? pass.Frames : nullptr;
        one.Channels = pass.Channels;
        voices[v]->Render(accumulator, first, end, one);
    }
}

} // namespace tonegen