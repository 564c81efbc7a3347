#pragma once

#include <optional>

// The program's command line. `--help` (-h) and `--version` (-v) print in the language of the
// locale (Persian for a Persian locale, English otherwise) and end the program before any
// window or display connection exists. The toolkit's own options (-platform, -style, ...) are
// left to it, which reads them once the application object is built; any other option ends
// the program with a message on the error output and the exit code 2.
// Returns the exit code when the program ends here, nothing when it goes on.
std::optional<int> handleCommandLine(int argc, char **argv);
