/*
 * Fills a FileStamp from a single stat call; when that fails, for whatever reason, the stamp keeps
 * its defaults and reads as a file that does not exist.
 */
#include "core/file_stamp.h"

#include <QFile>

#include <sys/stat.h>

FileStamp FileStamp::of(const QString& path)
{
    return of_native(QFile::encodeName(path).constData());
}

FileStamp FileStamp::of_native(const char* path)
{
    FileStamp now;
    struct stat st {};
    if (::stat(path, &st) != 0)
        return now;
    now.exists = true;
    now.regular = S_ISREG(st.st_mode);
    now.size = st.st_size;
    now.modified_ns = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return now;
}
