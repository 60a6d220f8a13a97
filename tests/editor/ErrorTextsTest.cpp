// The lower layers' messages as the window shows them: in German through the translation as
// built, each kind with its file names, numbers and system texts put back in; in English and for
// a message of no known shape, as the layer gave it.

#include "ErrorTexts.h"
#include "Exceptions.h"
#include "IniFile.h"
#include "MidiReader.h"
#include "RecoveryFolder.h"
#include "RegularFile.h"
#include "Song.h"
#include "StrToInt.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

// What the call throws: the message as its layer words it.
std::string Thrown(const std::function<void()>& call) {
    // Only the first exception's text comes back, and only if it derives from std::exception;
    // anything else passes through and ends the test.
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    // Reached when the call returns normally. The marker matches no expected German text, so a
    // layer that stops refusing its input shows up as a failed comparison.
    return "(nothing thrown)";
}

// Builds the string byte by byte, so zeros are kept, where a plain literal would end at the first
// one. Values above 127, such as 0xFF, keep their bit pattern through the cast.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    for (const int byte : bytes) {
        text += static_cast<char>(byte);
    }
    return text;
}

// The span only borrows the string's memory, which outlives the call. What ReadMidiFile returns is
// dropped, as only its complaint matters here.
std::string MidiProblem(const std::string& bytes) {
    return Thrown([&] {
        ReadMidiFile(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    });
}

// A format 0 file's header chunk that promises tracks tracks, at 96 ticks a quarter.
std::string MidiHead(int tracks) {
    // The header takes 14 bytes: 4 of name, 4 of length and 6 of data. A track chunk appended to
    // it has its name at byte 14, its length at 18 and its first event at 22. With a delta time of
    // 0 there, the status is expected at byte 23, the number in the messages below. The track
    // count fills just the low byte, so it must stay within 255.
    return "MThd" + Bytes({0, 0, 0, 6, 0, 0, 0, tracks, 0, 96});
}

} // namespace

class ErrorTextsTest : public ::testing::Test {
  protected:
    std::string File(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before the path is handed out. Binary mode keeps line ends and zeros as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Path(const std::string& name) const {
        return FFolder.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string SongProblem(const std::string& name, const std::string& bytes) const {
        const std::string path = File(name, bytes);
        // The TIniFile is built inside the lambda, so an error from opening the file is caught as
        // well as one from reading the song.
        return Thrown([&] { ReadSong(platform::TIniFile(path)); });
    }

    // Each test gets its own folder, which is deleted with its contents when the fixture is
    // destroyed.
    QTemporaryDir FFolder;
};

TEST_F(ErrorTextsTest, EachKindOfMessageReadsGermanWithItsPartsAndEnglishAsItIs) {
    // A directory with a song's name gives ReadRegularFile something that exists but is not a
    // regular file.
    const std::string folder = Path("folder.snd");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string plain = File("plain", "x");
    // The folder "missing" is never created, so writing a file into it has to fail.
    const std::string unwritable = Path("missing/song.snd");
    const std::string mp3 = Path("song.mp3");
    // Most messages come from the real layers, so rewording one there without its translation
    // fails here. Positions count from 1: in "100,12,x,255" the x is value 3. The strerror parts
    // are expected unchanged within the German sentence.
    const struct {
        std::string Message;
        QString German;
    } cases[] = {
        {Thrown([&] { platform::ReadRegularFile(folder, 100); }),
         QString::fromStdString(folder) + " ist keine reguläre Datei"},
        {platform::LargerThanText(plain, std::size_t{1} << 20),
         QString::fromStdString(plain) + " ist größer als 1 MB"},
        {"cannot read '" + plain + "': " + std::strerror(EIO),
         "„" + QString::fromStdString(plain) +
             "“ kann nicht gelesen werden: " + std::strerror(EIO)},
        {Thrown([&] { platform::TIniFile(unwritable).WriteString("Patterns", "pattern_0", "1"); }),
         "Kann nicht nach " + QString::fromStdString(unwritable) + " schreiben"},
        {Thrown([] { platform::StrToInt("1x"); }), "„1x“ ist keine gültige ganze Zahl"},
        // A song's name is its file's name, without the folder.
        {SongProblem("notes.snd", "some text\n"),
         "notes.snd ist kein Song des Q-MV Soundfile Editors"},
        {SongProblem("sun.snd", ".snd" + std::string(20, '\0')),
         "sun.snd ist kein Song des Q-MV Soundfile Editors (es sieht nach Sun-Audio aus)"},
        {SongProblem("field.snd", "[Patterns]\r\npattern_0=\"100,12,x,255\"\r\n"),
         "field.snd: pattern_0, Wert 3: „x“ ist keine gültige ganze Zahl"},
        {MidiProblem("RIFF0000WAVE"),
         "sie ist keine Standard-MIDI-Datei: sie beginnt nicht mit „MThd“"},
        {MidiProblem("MThd" + Bytes({0, 0, 0, 99, 0, 0})),
         "der Chunk bei Byte 0 ist länger als die Datei"},
        {MidiProblem(MidiHead(2) + "MTrk" + Bytes({0, 0, 0, 4, 0, 0xFF, 0x2F, 0})),
         "ihr Kopf zählt 2 Spuren, aber die Datei enthält 1"},
        // A reason within the track's: both parts translated.
        {MidiProblem(MidiHead(1) + "MTrk" + Bytes({0, 0, 0, 3, 0, 0x40, 0x40})),
         "Spur 1: ein Running Status bei Byte 23 ohne einen Status davor"},
        {MidiProblem(MidiHead(1) + "MTrk" + Bytes({0, 0, 0, 3, 0, 0xF4, 0})),
         "Spur 1: Byte 23 enthält den Status 0xF4, den eine Datei nicht enthalten kann"},
        {Thrown([&] { MakeRecoveryFolder(plain + "/recovery"); }),
         "der Ordner " + QString::fromStdString(plain) +
             "/recovery kann nicht angelegt werden: " + std::strerror(ENOTDIR)},
        {"cannot write '" + mp3 + "': this machine's sound library (libsndfile) has no MP3 encoder",
         "„" + QString::fromStdString(mp3) +
             "“ kann nicht geschrieben werden: die Klangbibliothek dieses Rechners (libsndfile) "
             "hat keinen Encoder für MP3"},
    };
    // This pass has to come before the translator is installed, as it checks the untranslated
    // result.
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorText(c.Message), QString::fromStdString(c.Message));
    }
    QTranslator german;
    // QLocale supplies the suffix after "_", and the load falls back from de_DE to de. Without a
    // loaded file every German comparison below would fail, so the test stops here.
    ASSERT_TRUE(german.load(QLocale(QLocale::German, QLocale::Germany), "qmv-editor", "_",
                            TranslationsFolder()))
        << TranslationsFolder().toStdString();
    QCoreApplication::installTranslator(&german);
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorText(c.Message), c.German) << c.Message;
    }
    // Shown as they are: a message of no known shape, and one that only begins like a known one.
    for (const std::string message :
         {"the sound device went away", "/tmp/a is not a regular file, it seems",
          "track two: an event runs past the end of its track"}) {
        // The German translator is still installed, so these texts stay English because no shape
        // fits them whole: one has words after the known ending, another a word where the track
        // number belongs.
        EXPECT_EQ(ErrorText(message), QString::fromStdString(message));
    }
    // The translator is installed for the whole application, so it is taken out again before later
    // tests in this process compare texts.
    QCoreApplication::removeTranslator(&german);
}
