#pragma once
// The exception classes of the platform layer: the failures a caller meets by name, each with the
// text the seed's library gives (below); what() is the message shown. The failures of reading and
// converting derive from platform::Exception (EFileRefused of RegularFile.h, the song file's
// SongReadError through EConvertError), and so do those the editor raises for the user to read.
// Not every error is one: a file that cannot be written raises std::system_error, which keeps its
// errno (FileReplacement.h); a caller's broken promise raises std::logic_error or
// std::invalid_argument; a MIDI file or an audio encoder that fails raises a std::runtime_error
// of the song's own (MidiFileError, EncoderMissing). The application object shows what() of any
// std::exception a handler lets out in its error box, so each of them reads as a sentence; the
// command-line programs catch the kinds they tell apart. CONTRIBUTING.md has the style of each
// layer.

#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A text that is not an integer: "'%s' is not a valid integer value".
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// A stream that ended before a whole buffer could be read: "Stream read error".
class EReadError : public Exception {
  public:
    using Exception::Exception;
};

// A stream that could not take a whole buffer: "Stream write error".
class EWriteError : public Exception {
  public:
    using Exception::Exception;
};

// An INI file that could not be written: "Unable to write to %s".
class EIniFileException : public Exception {
  public:
    using Exception::Exception;
};

// Floating-point division by zero: "Floating point division by zero".
class EZeroDivide : public Exception {
  public:
    using Exception::Exception;
};

// A floating-point value that has no integer form: "Invalid floating point operation".
class EInvalidOp : public Exception {
  public:
    using Exception::Exception;
};

} // namespace platform
