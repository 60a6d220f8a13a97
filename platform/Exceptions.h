#pragma once
// The exception classes of the platform layer. Everything the editor and the tone generator raise
// derives from platform::Exception, which the application object catches and shows in its error
// box; what() is the message shown.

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
