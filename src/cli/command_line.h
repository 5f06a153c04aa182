#pragma once
// The program's command line. `tillory COMMAND ...` runs one command without a
// window (and without the single-instance lock, so it runs beside an open
// window); `--help` and `--version` answer at once. No arguments, or only Qt's
// own window options, start the window; a saved record named (`tillory
// invoice_2027-001.json`, as a file manager passes one) starts it on that
// record, in the record's folder.

#include <QString>

#include <optional>

// The exit code of what the arguments ask for; nothing when they ask for the window.
std::optional<int> run_command_line(int argc, char* argv[]);

// The record the window is asked to open, as an absolute path; empty when none.
// Only for arguments run_command_line left to the window.
QString window_record(int argc, char* argv[]);
