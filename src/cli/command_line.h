#pragma once
// The program's command line. `tillory COMMAND ...` runs one command without a
// window (and without the single-instance lock, so it runs beside an open
// window); `--help` and `--version` answer at once. No arguments, or only Qt's
// own window options, start the window.

#include <optional>

// The exit code of what the arguments ask for; nothing when they ask for the window.
std::optional<int> run_command_line(int argc, char* argv[]);
