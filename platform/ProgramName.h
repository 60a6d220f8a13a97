#pragma once
// The name of the running program, to begin each line that it or a library beneath it prints on
// standard error ("qmv-tone: ...", "qmv-editor: ...").

namespace platform {

// The file name the program was started by, without its folder; never null.
const char* ProgramName();

} // namespace platform
