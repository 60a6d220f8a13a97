/*
 * Turns interleaved 16-bit samples at SongRate into an encoded audio file, for a path or standard
 * output. A WAV row without a libsndfile format is made directly from a header and the raw
 * samples; the other formats go through libsndfile into a buffer in memory. For those that need
 * another rate, a worker thread resamples while the calling thread feeds the finished frames to
 * the encoder in small chunks. The encoded bytes are complete before the path is replaced, so a
 * failed encoding leaves the path untouched.
 */
#include "SongAudioFile.h"

#include "AsciiCase.h"
#include "FileReplacement.h"
#include "SongWave.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int LossyRate = 48000;

// EncodingOf indexes this table by the enumerator's value, so the rows must keep the order of
// AudioFormat. A libsndfile format of 0 sends WAV past libsndfile. The unit of quality differs by
// row: FLAC 0..8, Vorbis 0..1, MP3 32..320 kbit/s.
constexpr std::array<AudioEncoding, 4> Encodings = {{
    {AudioFormat::Wav, "WAV", "wav", 0, SongRate, 0, 0, 0, 4},
    {AudioFormat::Flac, "FLAC", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SongRate, 5, 0, 8, 4},
    {AudioFormat::Ogg, "Ogg Vorbis", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, LossyRate, 0.6, 0, 1,
     4},
    {AudioFormat::Mp3, "MP3", "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, LossyRate, 192, 32,
     320, 2},
}};

// libsndfile's virtual file: a growing buffer in memory.
struct MemoryFile {
    std::vector<std::uint8_t> Bytes;
    sf_count_t Position = 0;
};

sf_count_t MemoryLength(void* data) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(data)->Bytes.size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const sf_count_t base = whence == SEEK_CUR   ? file->Position
                            : whence == SEEK_END ? static_cast<sf_count_t>(file->Bytes.size())
                                                 : 0;
    // A position before the start is refused and the old one kept. One past the end is allowed:
    // the next write fills the gap with zeros.
    if (base + offset < 0) {
        return -1;
    }
    file->Position = base + offset;
    return file->Position;
}

sf_count_t MemoryRead(void* to, sf_count_t count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const auto size = static_cast<sf_count_t>(file->Bytes.size());
    // With 100 bytes held, a read of 20 at position 90 gives 10; at position 120 the difference is
    // negative and the clamp gives 0.
    const sf_count_t n = std::clamp<sf_count_t>(size - file->Position, 0, count);
    if (n > 0) {
        std::memcpy(to, file->Bytes.data() + file->Position, static_cast<std::size_t>(n));
    }
    file->Position += n;
    return n;
}

sf_count_t MemoryWrite(const void* from, sf_count_t count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const auto end = static_cast<std::size_t>(file->Position + count);
    // The buffer only grows, so going back to rewrite a header keeps what follows: 8 bytes written
    // at 4 in a buffer of 1000 end at 12, and the size stays 1000.
    if (end > file->Bytes.size()) {
        file->Bytes.resize(end);
    }
    std::memcpy(file->Bytes.data() + file->Position, from, static_cast<std::size_t>(count));
    file->Position += count;
    return count;
}

sf_count_t MemoryTell(void* data) {
    return static_cast<MemoryFile*>(data)->Position;
}

// The frames at SongRate as the frames at rate, made by soxr (without dither, so that the same
// song always gives the same frames) in a thread of its own while the encoder takes the frames
// made so far: the two take about as long as the encoder alone. At SongRate the frames are the
// samples themselves.
class Resampler {
  public:
    // Only a view of the samples is kept, so they must outlive the Resampler.
    Resampler(std::span<const std::int16_t> samples, int channels, int rate)
        : FSamples(samples), FChannels(static_cast<std::size_t>(channels)) {
        const std::size_t frames = samples.size() / FChannels;
        if (rate == SongRate) {
            FMade = frames;
            FFinished = true;
            return;
        }
        // A few frames more than the ratio gives, for the filter's rounding.
        FFrames.resize((frames * static_cast<std::size_t>(rate) / SongRate + 64) * FChannels);
        // Started once FFrames has its final size: the encoder reads from the buffer while the
        // worker fills it, and a reallocation would leave its pointer dangling. 96000 frames
        // brought to 48000 a second get room for 48064.
        FWorker = std::thread([this, frames, rate] { Run(frames, rate); });
    }
    ~Resampler() {
        // The worker uses this object's members, so it must end before they do. When encoding
        // fails midway, this waits until the rest of the song is resampled.
        if (FWorker.joinable()) {
            FWorker.join();
        }
    }
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Waits until more than from frames are made, or all are; returns the frames made.
    std::size_t WaitBeyond(std::size_t from) {
        std::unique_lock lock(FMutex);
        // A result equal to from therefore means that no more frames will come.
        FMore.wait(lock, [&] { return FMade > from || FFinished; });
        if (!FError.empty()) {
            throw std::runtime_error("cannot resample the sound: " + FError);
        }
        return FMade;
    }
    bool Finished() {
        const std::lock_guard lock(FMutex);
        return FFinished;
    }
    const std::int16_t* Frames() const {
        // The 64 spare frames keep FFrames from being empty whenever it is used, even for a song
        // without samples, so empty means that the rate is SongRate.
        return FFrames.empty() ? FSamples.data() : FFrames.data();
    }

  private:
    void Run(std::size_t frames, int rate) {
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER;
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        // One thread: as fast here as many, and no worse on a machine that is busy.
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        soxr_t soxr = soxr_create(SongRate, rate, static_cast<unsigned>(FChannels), &error, &io,
                                  &quality, &runtime);
        const std::size_t room = FFrames.size() / FChannels;
        std::size_t taken = 0;
        std::size_t made = 0;
        constexpr std::size_t block = 8192;
        while (error == nullptr && made < room) {
            // No input left asks soxr for the frames it still holds.
            const std::size_t length = std::min(block, frames - taken);
            const std::int16_t* in = length > 0 ? FSamples.data() + taken * FChannels : nullptr;
            std::size_t used = 0;
            std::size_t out = 0;
            error = soxr_process(soxr, in, length, &used, FFrames.data() + made * FChannels,
                                 room - made, &out);
            // soxr may take fewer frames than it is offered; the next round offers the remainder
            // again.
            taken += used;
            made += out;
            {
                // The count is raised only after the frames are in place, and under the lock, so
                // the encoder can read all frames below it without holding the lock.
                const std::lock_guard lock(FMutex);
                FMade = made;
            }
            FMore.notify_one();
            // No output ends the loop only once the input has run out. Before that, soxr may take
            // frames and give none while its filter fills.
            if (in == nullptr && out == 0) {
                break;
            }
        }
        soxr_delete(soxr);
        // The error and the end are set under one lock, so a waiter woken by the end also sees the
        // error.
        const std::lock_guard lock(FMutex);
        if (error != nullptr) {
            FError = error;
        }
        FFinished = true;
        FMore.notify_one();
    }

    std::span<const std::int16_t> FSamples;
    std::size_t FChannels;
    std::vector<std::int16_t> FFrames;
    std::mutex FMutex;
    std::condition_variable FMore;
    // FMutex guards this count, FFinished and FError. FFrames is divided by the count instead: the
    // worker writes from it upward, the encoder reads below it.
    std::size_t FMade = 0;
    bool FFinished = false;
    std::string FError;
    std::thread FWorker;
};

// libsndfile's compression level (0 least .. 1 most) for a quality of encoding.
double CompressionLevel(const AudioEncoding& encoding, double quality) {
    // FLAC's 5 gives 5/8 = 0.625. For the lossy formats more quality is less compression: Vorbis
    // 0.6 gives 0.4, and MP3 192 gives 128/288, about 0.444. MP3 320 gives -1e-9, which
    // EncodeSongAudio clamps to 0.
    switch (encoding.Format) {
    case AudioFormat::Flac:
        return quality / 8;
    case AudioFormat::Ogg:
        return 1 - quality;
    case AudioFormat::Mp3:
        // libsndfile spreads the levels over 32..320 kbit/s and drops the fraction of the rate
        // they give: a hair less compression keeps a whole rate from falling to the one below.
        return (320 - quality) / 288 - 1e-9;
    case AudioFormat::Wav:
        break;
    }
    return 0;
}

// Owns the libsndfile handle. The memory given must outlive it, as closing the handle can still
// write.
class SndfileWriter {
  public:
    SndfileWriter(MemoryFile& memory, SF_INFO& info) {
        FIo = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
        FFile = sf_open_virtual(&FIo, SFM_WRITE, &info, &memory);
        if (FFile == nullptr) {
            throw std::runtime_error(sf_strerror(nullptr));
        }
    }
    ~SndfileWriter() {
        if (FFile != nullptr) {
            sf_close(FFile);
        }
    }
    SndfileWriter(const SndfileWriter&) = delete;
    SndfileWriter& operator=(const SndfileWriter&) = delete;

    SNDFILE* File() const { return FFile; }
    void Fail() const { throw std::runtime_error(sf_strerror(FFile)); }
    // Reports a failure to close, which the destructor would swallow. The handle is cleared before
    // the throw so that the destructor does not close it again.
    void Close() {
        const int error = sf_close(FFile);
        FFile = nullptr;
        if (error != 0) {
            throw std::runtime_error(sf_error_number(error));
        }
    }

  private:
    SF_VIRTUAL_IO FIo{};
    SNDFILE* FFile = nullptr;
};

} // namespace

const AudioEncoding& EncodingOf(AudioFormat format) {
    return Encodings[static_cast<std::size_t>(format)];
}

std::optional<AudioFormat> AudioFormatNamed(std::string_view name) {
    for (const AudioEncoding& encoding : Encodings) {
        // Compared with the extension, not the displayed name: "ogg" finds Vorbis, "Ogg Vorbis"
        // finds nothing.
        if (platform::SameAsciiName(name, encoding.Extension)) {
            return encoding.Format;
        }
    }
    return std::nullopt;
}

std::optional<AudioFormat> AudioFormatOfPath(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "v1.2/song" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::nullopt;
    }
    const std::string_view extension = path.substr(dot + 1);
    if (platform::SameAsciiName(extension, "oga")) {
        return AudioFormat::Ogg;
    }
    return AudioFormatNamed(extension);
}

bool CanEncode(const AudioEncoding& encoding, SongChannels channels) {
    if (encoding.Format == AudioFormat::Wav && encoding.SndfileFormat == 0) {
        return true;
    }
    SF_INFO info{};
    info.samplerate = encoding.Rate;
    // The channels are lowered to what the encoding holds, so the answer is about the encoder
    // alone: for four channels, MP3 is asked about with two. EncodeSongAudio checks the real count
    // itself.
    info.channels = std::min(static_cast<int>(channels), encoding.MostChannels);
    info.format = encoding.SndfileFormat;
    return sf_format_check(&info) == SF_TRUE;
}

std::vector<std::uint8_t> EncodeSongAudio(const AudioEncoding& encoding, SongChannels channels,
                                          std::span<const std::int16_t> samples,
                                          const std::string& title, std::optional<double> quality) {
    const int count = static_cast<int>(channels);
    if (count > encoding.MostChannels) {
        throw std::invalid_argument(std::string(encoding.Name) + " holds at most " +
                                    std::to_string(encoding.MostChannels) + " channels");
    }
    if (!CanEncode(encoding, channels)) {
        throw EncoderMissing(std::string("this machine's sound library (libsndfile) has no ") +
                             encoding.Name + " encoder");
    }
    // This path uses neither title nor quality.
    if (encoding.Format == AudioFormat::Wav && encoding.SndfileFormat == 0) {
        std::vector<std::uint8_t> bytes = SongWaveHeader(
            channels, static_cast<std::uint32_t>(samples.size() / static_cast<std::size_t>(count)));
        const auto* raw = reinterpret_cast<const std::uint8_t*>(samples.data());
        bytes.insert(bytes.end(), raw, raw + samples.size_bytes());
        return bytes;
    }
    // Given in the row's own unit; both ends of its range are accepted.
    const double level = quality.value_or(encoding.DefaultQuality);
    if (level < encoding.LowestQuality || level > encoding.HighestQuality) {
        throw std::invalid_argument(std::string(encoding.Name) + " quality must lie within " +
                                    std::to_string(encoding.LowestQuality) + ".." +
                                    std::to_string(encoding.HighestQuality));
    }

    Resampler frames(samples, count, encoding.Rate);
    MemoryFile memory;
    SF_INFO info{};
    info.samplerate = encoding.Rate;
    info.channels = count;
    info.format = encoding.SndfileFormat;
    // Declared after memory and so destroyed before it: if a later step throws, the closing handle
    // still has its buffer.
    SndfileWriter writer(memory, info);
    if (encoding.Format == AudioFormat::Mp3) {
        // A constant rate makes the MP3 quality the bit rate of the whole file.
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command(writer.File(), SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    }
    double compression = std::clamp(CompressionLevel(encoding, level), 0.0, 1.0);
    if (sf_command(writer.File(), SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression) !=
        SF_TRUE) {
        writer.Fail();
    }
    if (!title.empty() && sf_set_string(writer.File(), SF_STR_TITLE, title.c_str()) != 0) {
        writer.Fail();
    }
    // The Vorbis encoder takes its blocks a little at a time: one large write overruns it.
    constexpr std::size_t chunk = 4096;
    std::size_t done = 0;
    // Being finished is not enough to stop, as frames may still be waiting: with 10000 made, the
    // writes are 4096, 4096 and 1808, and the next round finds nothing new and ends.
    while (true) {
        const std::size_t made = frames.WaitBeyond(done);
        if (made == done && frames.Finished()) {
            break;
        }
        const std::size_t n = std::min(chunk, made - done);
        const auto length = static_cast<sf_count_t>(n);
        // libsndfile counts frames here, while the pointer moves by samples, hence the factor
        // count.
        if (sf_writef_short(writer.File(), frames.Frames() + done * static_cast<std::size_t>(count),
                            length) != length) {
            writer.Fail();
        }
        done += n;
    }
    // The encoder writes out what it still holds when it closes, so the bytes are complete only
    // after this.
    writer.Close();
    return std::move(memory.Bytes);
}

void WriteSongAudio(const std::string& path, const AudioEncoding& encoding, SongChannels channels,
                    std::span<const std::int16_t> samples, const std::string& title,
                    std::optional<double> quality) {
    const std::string where =
        path == "-" ? "cannot write to standard output: " : "cannot write '" + path + "': ";
    if (encoding.Format == AudioFormat::Wav && encoding.SndfileFormat == 0) {
        WriteSongWave(path, channels, samples);
        return;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = EncodeSongAudio(encoding, channels, samples, title, quality);
    } catch (const EncoderMissing& error) {
        throw EncoderMissing(where + error.what());
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument(where + error.what());
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(where + error.what());
    }
    // Outside the try, so errors from the replacement itself pass on without the prefix.
    platform::ReplaceFile(path, bytes.data(), bytes.size(),
                          platform::FileReplacement::Dash::StandardOutput);
}
