// qmv-render: renders a song (".snd") as a WAV, FLAC, Ogg Vorbis or MP3 file, with the editor's
// own loading rules and the song's sound rule, each track in its own sound, or writes its notes as
// a Standard MIDI File, each track with the General MIDI program of its sound; a song the editor
// would refuse gives no file. --tracks leaves tracks out (as rests) and --stems writes a file a
// track. A sound value that cannot be read is named on standard error and keeps its default, as
// the editor's box names it.

#include "Exceptions.h"
#include "IniFile.h"
#include "ProgramExit.h"
#include "RegularFile.h"
#include "RenderOptions.h"
#include "Song.h"
#include "SongAudioFile.h"
#include "SongFile.h"
#include "SongMidi.h"
#include "SongSound.h"
#include "SongWave.h"
#include "TrackSoundFile.h"
#include "TrackSoundPrograms.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Why path cannot be read as a song file, or nothing when it can. The INI reader takes a missing
// or unreadable file for an empty one, which would only say that a field is empty.
std::optional<std::string> UnreadableReason(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::strerror(errno);
    }
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    if (!regular) {
        return std::string(S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    }
    return std::nullopt;
}

// Shows how far a render has come, on standard error, once it has taken more than a second and
// only where a person watches (a terminal).
class Progress {
  public:
    Progress() : FShown(isatty(STDERR_FILENO) == 1), FStart(std::chrono::steady_clock::now()) {}
    ~Progress() {
        if (FPrinted) {
            std::fputs("\n", stderr);
        }
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Step(int done, int total) {
        if (!FShown || std::chrono::steady_clock::now() - FStart < std::chrono::seconds(1)) {
            return;
        }
        std::fprintf(stderr, "\rqmv-render: step %d of %d", done, total);
        FPrinted = true;
    }

  private:
    bool FShown;
    bool FPrinted = false;
    std::chrono::steady_clock::time_point FStart;
};

// One mono file per track heard that holds notes, in the folder request.Output names.
int WriteStems(const RenderRequest& request, const TSongPatterns& song, const TrackSounds& sounds,
               const AudioEncoding& encoding, const std::string& title) {
    struct stat folder {};
    const int error = stat(request.Output.c_str(), &folder) != 0 ? errno
                      : S_ISDIR(folder.st_mode)                  ? 0
                                                                 : ENOTDIR;
    if (error != 0) {
        return Fail(ExitFailed,
                    "cannot write stems to '" + request.Output + "': " + std::strerror(error));
    }
    bool any = false;
    for (int t = 0; t < TrackCount; ++t) {
        if (!request.Tracks[static_cast<std::size_t>(t)] || !TrackHoldsNotes(song, t)) {
            continue;
        }
        WriteSongAudio(StemPath(request.Output, request.Song, t, request.Format), encoding,
                       SongChannels::Mono, RenderTrack(song, sounds, t), title, request.Quality);
        any = true;
    }
    if (!any) {
        Say(request.Song + ": no track holds notes; no stem written");
    }
    return ExitDone;
}

int Render(const RenderRequest& request) {
    if (const std::optional<std::string> reason = UnreadableReason(request.Song)) {
        return Fail(ExitFailed, "cannot read '" + request.Song + "': " + *reason);
    }

    SongRead read;
    try {
        read = ReadSong(platform::TIniFile(request.Song));
    } catch (const SongReadError& error) {
        if (error.What() != SongReadError::Kind::BadField) {
            return Fail(ExitFailed, error.Describe(request.Song));
        }
        return Fail(ExitFailed,
                    request.Song + ": " + PatternKey(error.Track()) + ": " + error.Reason());
    } catch (const platform::EFileRefused& refused) {
        // A file over the limit, or one replaced by something else since it was looked at.
        return Fail(ExitFailed, refused.what());
    }
    const Song& song = read.Value;
    for (const SoundProblem& problem : read.SoundProblems) {
        Say(request.Song + ": " + SoundProblemText(problem) +
            " cannot be read; the track keeps the default for it");
    }

    if (request.Format == RenderFormat::Midi) {
        try {
            Song heard = song;
            heard.Tracks = OnlyTracksHeard(song.Tracks, request.Tracks);
            ExportSongMidi(request.Output, heard, SongMidiName(request.Song));
        } catch (const std::system_error& error) {
            return Fail(ExitFailed, error.what());
        }
        return ExitDone;
    }
    const AudioEncoding& encoding = EncodingOf(static_cast<AudioFormat>(request.Format));
    if (!CanEncode(encoding, request.Stems ? SongChannels::Mono : request.Channels)) {
        return Fail(ExitFailed, std::string("cannot write ") + encoding.Name +
                                    ": this machine's sound library (libsndfile) has no " +
                                    encoding.Name + " encoder");
    }
    const std::string title = SongMidiName(request.Song);
    try {
        if (request.Stems) {
            return WriteStems(request, song.Tracks, song.Sounds, encoding, title);
        }
        Progress progress;
        const std::vector<std::int16_t> samples =
            RenderSong(song.Tracks, song.Sounds, request.Channels, request.Tracks,
                       [&](int done, int total) { progress.Step(done, total); });
        WriteSongAudio(request.Output, encoding, request.Channels, samples, title, request.Quality);
    } catch (const std::system_error& error) {
        return Fail(ExitFailed, error.what());
    } catch (const std::exception& error) {
        return Fail(ExitFailed,
                    std::string("cannot render '") + request.Song + "': " + error.what());
    }
    return ExitDone;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::variant<RenderRequest, std::string> parsed = ParseRenderArguments(args);
    if (const std::string* error = std::get_if<std::string>(&parsed)) {
        return Fail(ExitUsage, *error + "; usage: qmv-render [OPTION]... SONG.snd (see --help)");
    }
    const RenderRequest& request = std::get<RenderRequest>(parsed);
    if (request.Help) {
        std::fputs(RenderUsage().c_str(), stdout);
        return ExitDone;
    }
    if (request.Version) {
        std::puts("qmv-render " QMV_VERSION);
        return ExitDone;
    }
    return Render(request);
}
