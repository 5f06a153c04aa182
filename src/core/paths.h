#pragma once
#include <QString>
#include <optional>
#include <string>

// Where the per-user application-data folder lies, given the system's facts.
// `windows` selects the Windows rule; `appdata` is the APPDATA variable
// (nullopt when unset); `home` is the user's home folder. Absolute and resolved.
QString appdata_dir_for(bool windows, const std::optional<std::string>& appdata, const QString& home);

// The app-data folder for this process. Creates nothing.
QString appdata_dir();

// Creates logs, data, data/locales/en and data/locales/sr under the app-data
// folder (quietly when they exist) and returns its path. `ok`, when given, tells
// whether every folder exists afterwards.
QString ensure_app_dirs(bool* ok = nullptr);
