// Writes the default tone of TToneGen to the file named by its one argument.

#include <cstdio>

#include "Exceptions.h"
#include "Tonegen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: export-tone FILE\n", stderr);
        return 2;
    }
    try {
        TToneGen tone(nullptr);
        tone.Prepare();
        return tone.ExportFile(argv[1]) ? 0 : 1;
    } catch (const platform::Exception& error) {
        std::fprintf(stderr, "export-tone: %s\n", error.what());
        return 1;
    }
}
