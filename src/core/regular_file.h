#pragma once
// Files are read only when they are regular files: a FIFO, a device or a
// socket under a data file's name (or a link to one) would block the reader or
// feed it without end. The check never blocks: the path is looked at first,
// then opened without waiting and looked at again through what was opened.

#include "core/status.h"

#include <QFile>
#include <QString>

namespace regular_file {

// Whether `path` is a regular file, a link followed.
bool is_regular(const QString& path);

// Whether a name that is a symbolic link may be opened for what it points to.
enum class Links { Follow, Refuse };

// Opens `path` read-only and unbuffered into `file` when it is a regular file
// (a link to one is followed, unless refused) of at most `max_size` bytes (no
// bound when negative). Otherwise nothing is read and the reason is given.
Status open(QFile& file, const QString& path, qint64 max_size = -1, Links links = Links::Follow);

// Whether two paths name one existing file: the same file reached through
// another spelling ("./a.json"), a symbolic link or a second hard link.
bool same_file(const QString& a, const QString& b);

// The reason given for a file past `max_size`: it begins with this.
inline constexpr char too_large[] = "The file is too large";

} // namespace regular_file
