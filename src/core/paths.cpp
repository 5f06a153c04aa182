/*
 * Works out the per-user data folder from the platform, APPDATA and the home folder, and creates
 * its subfolders on request. The path rule takes these facts as arguments, so either platform's
 * rule can be run on any system; appdata_dir gathers the real ones and ensure_app_dirs builds on
 * its result.
 */
#include "core/paths.h"

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

QString appdata_dir_for(bool windows, const std::optional<std::string>& appdata, const QString& home)
{
    fs::path dir;
    if (windows) {
        const fs::path root = appdata ? fs::u8path(*appdata) : fs::u8path(home.toStdString()) / "AppData" / "Roaming";
        dir = root / "Norvale" / "InvoiceApp";
    } else {
        dir = fs::u8path(home.toStdString()) / ".norvale_invoice";
    }
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::absolute(dir, ec), ec);
    // When links cannot be resolved, the path is folded as text.
    if (ec)
        resolved = fs::absolute(dir, ec).lexically_normal();
    return QString::fromStdString(resolved.u8string());
}

QString appdata_dir()
{
#ifdef Q_OS_WIN
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    std::optional<std::string> appdata;
    if (const char* v = std::getenv("APPDATA"))
        appdata = v;
    return appdata_dir_for(windows, appdata, QDir::homePath());
}

QString ensure_app_dirs(bool* ok)
{
    const QString base = appdata_dir();
    bool all = true;
    for (const char* sub : {"logs", "data", "data/locales/en", "data/locales/sr"})
        all = QDir().mkpath(base + '/' + sub) && all;
    if (ok)
        *ok = all;
    return base;
}
