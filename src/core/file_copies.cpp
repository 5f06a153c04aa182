/*
 * Copies a file to a time-stamped name beside it, streaming from a checked regular file into an
 * atomic replacement. The name is chosen first and the source opened next, so a source that cannot
 * be opened creates no target.
 */
#include "core/file_copies.h"

#include "core/atomic_file.h"
#include "core/clock.h"
#include "core/regular_file.h"

#include <QDateTime>
#include <QFile>

QString copy_name_beside(const QString& path, const QString& tag)
{
    const QString base = path + '.' + tag + '-' + Clock::now().toString("yyyyMMdd-HHmmss");
    QString target = base;
    // Copies made within one second share a base: the second gets base-2, the third base-3.
    for (int n = 2; QFile::exists(target); ++n)
        target = base + '-' + QString::number(n);
    return target;
}

Status keep_copy_beside(const QString& path, const QString& tag, QString* copy)
{
    const QString target = copy_name_beside(path, tag);
    const auto failed = [&](const std::string& why) {
        return Status::failure("could not copy " + path.toStdString() + " to " + target.toStdString() + ": " + why);
    };
    QFile source;
    if (Status opened = regular_file::open(source, path); !opened)
        return failed(opened.error);
    // Written as every file is: whole or not at all, a full disk named as such.
    const Status written = atomic_file::replace(target, [&source](atomic_file::Output& out) {
        while (!source.atEnd()) {
            const QByteArray piece = source.read(1 << 20);
            // A read error is told apart from the end of the file here; otherwise a copy cut short
            // would be put in place as whole.
            if (source.error() != QFileDevice::NoError)
                return Status::failure(source.errorString().toStdString());
            if (Status put = out.write({piece.constData(), size_t(piece.size())}); !put)
                return put;
        }
        return Status::success();
    });
    if (!written)
        return failed(written.error);
    if (copy)
        *copy = target;
    return Status::success();
}
