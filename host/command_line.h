#pragma once

#include <optional>

// The program's command line. `--help` (-h) and `--version` (-v) print in the language of the
// locale (Persian for a Persian locale, English otherwise) and end the program before any
// window or display connection exists. Every other argument is left to the toolkit, which
// reads its own (-platform, -style, ...) once the application object is built.
// Returns the exit code when the program ends here, nothing when it goes on.
std::optional<int> handleCommandLine(int argc, char **argv);
