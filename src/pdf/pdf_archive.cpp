/*
 * Turns a finished PDF into an archive by handing it to a separately loaded module. The first call
 * searches the candidate folders, resolves one C function and keeps either it or the failure text,
 * which later calls reuse. The conversion runs outside the lock, into a local buffer that reaches
 * the caller only on success.
 */
#include "pdf/pdf_archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

#include <string>

namespace pdf {

namespace {

using Entry = bool (*)(const QByteArray*, const ArchiveFile*, const ArchiveInfo*, QByteArray*, std::string*);

// Beside the program (a build tree; tests one folder below it), else where
// the install put it relative to the program.
QStringList module_folders()
{
    // Without an application object Qt cannot tell the program's folder, so the link to the
    // running executable is resolved instead.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                         : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return {program, program + QStringLiteral("/.."), program + QStringLiteral("/" TILLORY_MODULE_DIR)};
}

// The module's entry, loaded once; null with `why` when it is not there.
Entry entry(std::string& why)
{
    static QMutex mutex;
    static Entry found = nullptr;
    static std::string failure;
    const QMutexLocker locked(&mutex);
    // A failure is remembered too, so a module installed later is found only after a restart.
    if (found || !failure.empty()) {
        why = failure;
        return found;
    }
    QStringList tried;
    for (const QString& folder : module_folders()) {
        const QString path = QDir(folder).filePath(QStringLiteral("tillory_pdfa.so"));
        if (!QFileInfo(path).isFile())
            continue;
        QLibrary library(path);
        // `resolve` loads the library, which stays loaded when `library` goes out of scope, so the
        // stored pointer remains valid. The cast checks nothing: `Entry` must match the module's
        // function.
        found = reinterpret_cast<Entry>(library.resolve("tillory_make_archive"));
        if (found)
            return found;
        tried << library.errorString();
    }
    failure = "the PDF/A module (tillory_pdfa.so) could not be loaded"
              + (tried.isEmpty() ? std::string(": it is not installed") : ": " + tried.join("; ").toStdString());
    why = failure;
    return nullptr;
}

} // namespace

Status make_archive(const QByteArray& page, const ArchiveFile& file, const ArchiveInfo& info, QByteArray& out)
{
    std::string why;
    const Entry archive = entry(why);
    if (!archive)
        return Status::failure(why);
    QByteArray made;
    std::string error;
    if (!archive(&page, &file, &info, &made, &error))
        return Status::failure(error);
    out = made;
    return Status::success();
}

} // namespace pdf
