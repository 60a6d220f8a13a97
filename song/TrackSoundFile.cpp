/*
 * Carries the four tracks' sounds between memory and the sections of an ini file. Loading starts
 * each track from the default sound and overwrites only what the section holds and can be read,
 * while unreadable values gather in one list shared by all tracks. Saving writes a full section
 * for a sound that differs from the default and erases the section otherwise, so a missing section
 * and the default sound mean the same. The AM table travels as hexadecimal text around its binary
 * form.
 */
#include "TrackSoundFile.h"

#include "StrToInt.h"

#include <array>
#include <string_view>

namespace {

// In track order, since the track number is the index. The names are part of the section names, so
// changing one would leave sections already saved unread.
constexpr std::array<std::string_view, TrackCount> TrackNames = {"Front", "Rear", "Left", "Right"};

const std::string WaveformKey = "Waveform";
const std::string EnvelopeKey = "Envelope";
const std::string MultiplierKey = "AMUseMultiplier";
const std::string TableKey = "AMArrayData";

// The envelope's values, with their keys, in the order they are written.
constexpr std::array<std::pair<const char*, std::int16_t TrackSound::*>, 5> EnvelopeKeys = {{
    {"Attack", &TrackSound::Attack},
    {"Hold", &TrackSound::Hold},
    {"Decay", &TrackSound::Decay},
    {"Sustain", &TrackSound::Sustain},
    {"Release", &TrackSound::Release},
}};

// Two digits a byte, the upper half first: 75 gives "4B". The 100-byte table thus makes 200
// digits.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The digit's value, or -1 for any other character, which the caller must test before combining
// digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The reverse of Hex, in either case of letters. An odd length or a character that is no digit
// refuses the whole text. Empty text gives an empty block, which the table's reader then refuses
// for its size.
std::optional<std::vector<std::uint8_t>> Unhex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // The even length tested above keeps i + 1 inside the text.
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// Reads one section into sound, naming what cannot be read.
class SectionReader {
  public:
    // Keeps references to ini and problems, so both must outlive the reader.
    SectionReader(const platform::TIniFile& ini, int track, std::vector<SoundProblem>& problems)
        : FIni(ini), FTrack(track), FSection(SoundSection(track)), FProblems(problems) {}

    // The key's text, or nothing when the section has no such key.
    std::optional<std::string> Text(const std::string& key) const {
        // A value can never hold a NUL, so this default tells a missing key from any value.
        const std::string missing(1, '\0');
        std::string text = FIni.ReadString(FSection, key, missing);
        if (text == missing) {
            return std::nullopt;
        }
        return text;
    }

    void Problem(const std::string& key, const std::string& text) const {
        FProblems.push_back({FTrack, key, text});
    }

    // Nothing comes back both for a missing key and for text that is no integer, but only the
    // second is recorded as a problem. The caller keeps its default either way.
    std::optional<std::int32_t> Integer(const std::string& key) const {
        const std::optional<std::string> text = Text(key);
        if (!text) {
            return std::nullopt;
        }
        const std::optional<std::int32_t> value = platform::TryStrToInt(*text);
        if (!value) {
            Problem(key, *text);
        }
        return value;
    }

  private:
    const platform::TIniFile& FIni;
    const int FTrack;
    const std::string FSection;
    std::vector<SoundProblem>& FProblems;
};

// The keys are read in the order in which they are written, which also orders the problems of a
// track.
TrackSound ReadSound(const platform::TIniFile& ini, int track,
                     std::vector<SoundProblem>& problems) {
    const SectionReader reader(ini, track, problems);
    TrackSound sound;
    if (const std::optional<std::string> text = reader.Text(WaveformKey)) {
        if (const std::optional<TTGWave> wave = WaveformOfName(*text)) {
            sound.Waveform = *wave;
        } else {
            reader.Problem(WaveformKey, *text);
        }
    }
    if (const std::optional<std::int32_t> on = reader.Integer(EnvelopeKey)) {
        // Any number but 0 turns the envelope on, so "2" does as well as "1".
        sound.Envelope = *on != 0;
    }
    for (const auto& [key, field] : EnvelopeKeys) {
        if (const std::optional<std::int32_t> value = reader.Integer(key)) {
            // A number out of range is clamped without being named as a problem: 250 becomes 100.
            sound.*field = tonegen::LimitPercentage(*value);
        }
    }
    if (const std::optional<std::int32_t> on = reader.Integer(MultiplierKey)) {
        sound.AMUseMultiplier = *on != 0;
    }
    if (const std::optional<std::string> text = reader.Text(TableKey)) {
        const std::optional<std::vector<std::uint8_t>> bytes = Unhex(*text);
        // Digits that cannot be read and a block that the table's reader refuses end alike: no
        // table, one problem with the text as it stood, and the default levels kept.
        const std::optional<AMLevelTable> table =
            bytes ? ReadAMArrayData(*bytes) : std::optional<AMLevelTable>();
        if (table) {
            sound.AMLevels = *table;
        } else {
            reader.Problem(TableKey, *text);
        }
    }
    return sound;
}

// Writes every key, even those at their default, so nothing from an earlier sound lingers under
// these keys.
void WriteSound(platform::TIniFile& ini, int track, const TrackSound& sound) {
    const std::string section = SoundSection(track);
    ini.WriteString(section, WaveformKey, std::string(WaveformName(sound.Waveform)));
    ini.WriteString(section, EnvelopeKey, sound.Envelope ? "1" : "0");
    for (const auto& [key, field] : EnvelopeKeys) {
        ini.WriteString(section, key, std::to_string(sound.*field));
    }
    ini.WriteString(section, MultiplierKey, sound.AMUseMultiplier ? "1" : "0");
    ini.WriteString(section, TableKey, Hex(AMArrayData(sound.AMLevels)));
}

} // namespace

// The track is used as an index unchecked and must be 0..3.
std::string SoundSection(int track) {
    return "Sound " + std::string(TrackNames[static_cast<std::size_t>(track)]);
}

LoadedSounds LoadTrackSounds(const platform::TIniFile& ini) {
    LoadedSounds loaded;
    for (int t = 0; t < TrackCount; ++t) {
        // One list is handed to each track in turn, so problems stand in track order.
        loaded.Sounds[static_cast<std::size_t>(t)] = ReadSound(ini, t, loaded.Problems);
    }
    return loaded;
}

void WriteTrackSounds(platform::TIniFile& ini, const TrackSounds& sounds) {
    for (int t = 0; t < TrackCount; ++t) {
        const TrackSound& sound = sounds[static_cast<std::size_t>(t)];
        if (sound != TrackSound{}) {
            WriteSound(ini, t, sound);
        } else {
            // Without this, a section left from an earlier save would bring the old sound back at
            // the next load.
            ini.EraseSection(SoundSection(t));
        }
    }
}

std::string SoundProblemText(const SoundProblem& problem) {
    return SoundSection(problem.Track) + ": " + problem.Key + " \"" + problem.Value + "\"";
}
