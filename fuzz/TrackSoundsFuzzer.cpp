// Reading the tracks' sounds from a ".snd" file of arbitrary contents: every sound read is one
// the synthesis can build (percentages 0..100, waveforms that exist, AM frequencies it can take),
// and, saved over the file it came from, reads back the same with nothing named.
#include "Exceptions.h"
#include "IniFile.h"
#include "NoteImages.h"
#include "ScratchFile.h"
#include "SongFile.h"
#include "TrackSoundFile.h"

#include <cstdint>
#include <string_view>

namespace {

bool Percentage(std::int16_t value) {
    return value >= 0 && value <= 100;
}

bool InRange(const TrackSound& sound) {
    if (sound.Waveform > tgNoise || !Percentage(sound.Attack) || !Percentage(sound.Hold) ||
        !Percentage(sound.Decay) || !Percentage(sound.Sustain) || !Percentage(sound.Release)) {
        return false;
    }
    for (const AMLevelSound& level : sound.AMLevels) {
        if (!Percentage(level.Amplitude) || level.Waveform > tgNoise ||
            !tonegen::IsUsableAMFrequency(level.Frequency)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile song("fuzz-sounds");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    song.Write(bytes);
    platform::TIniFile ini(song.Path());
    const LoadedSounds loaded = LoadTrackSounds(ini);
    for (const TrackSound& sound : loaded.Sounds) {
        if (!InRange(sound)) {
            InvariantBroken("a sound was read with a value out of its range");
        }
        // The lowest and the highest note: what the synthesis cannot take would raise here.
        BuildNoteSamples(sound, 1);
        BuildNoteSamples(sound, NoteCount - 1);
    }

    TSongPatterns empty{};
    for (auto& track : empty) {
        track.fill(EndMark);
    }
    try {
        SaveSong(ini, empty, "512", loaded.Sounds);
    } catch (const platform::EIniFileException&) {
        // Names the file cannot hold (a key line that would read back as another) refuse the
        // save; the sounds never met the file.
        return 0;
    }
    const LoadedSounds again = LoadTrackSounds(platform::TIniFile(song.Path()));
    if (again.Sounds != loaded.Sounds || !again.Problems.empty()) {
        InvariantBroken("sounds saved over their file do not read back the same");
    }
    return 0;
}
