#include "core/file_copies.h"

#include <QDateTime>
#include <QFile>

QString copy_name_beside(const QString& path, const QString& tag)
{
    const QString base = path + '.' + tag + '-' + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString target = base;
    for (int n = 2; QFile::exists(target); ++n)
        target = base + '-' + QString::number(n);
    return target;
}

Status keep_copy_beside(const QString& path, const QString& tag, QString* copy)
{
    const QString target = copy_name_beside(path, tag);
    QFile source(path);
    if (!source.copy(target))
        return Status::failure("could not copy " + path.toStdString() + " to " + target.toStdString() + ": "
                               + source.errorString().toStdString());
    if (copy)
        *copy = target;
    return Status::success();
}
