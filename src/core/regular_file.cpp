/*
 * Opens files for reading after checking type and size twice, by path and again on the open
 * descriptor, and compares paths by file identity. Refusals come back as a Status with the reason,
 * and once the descriptor is open each way out either closes it or hands it to the QFile.
 */
#include "core/regular_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regular_file {

namespace {

Status not_regular() { return Status::failure("It is not a regular file (a pipe, a device or a folder)."); }

Status size_refused(qint64 size)
{
    return Status::failure(std::string(too_large) + ": " + std::to_string(size) + " bytes.");
}

} // namespace

bool is_regular(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

Status open(QFile& file, const QString& path, qint64 max_size, Links links)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    const bool follow = links == Links::Follow;
    // lstat describes the link itself, so with Links::Refuse a link fails the S_ISREG test below.
    if ((follow ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0)
        return Status::failure(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return follow ? not_regular() : Status::failure("It is not a regular file (a link, a pipe or a device).");
    if (max_size >= 0 && st.st_size > max_size)
        return size_refused(st.st_size);
    // Swapped for a pipe between the look and the open: the open does not wait
    // for a writer, and the second look refuses it (and a link, when refused).
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return Status::failure(std::strerror(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return not_regular();
    }
    // The file may have grown since the first look, so the bound is applied again to what was
    // opened. A size equal to max_size passes.
    if (max_size >= 0 && st.st_size > max_size) {
        ::close(fd);
        return size_refused(st.st_size);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // With AutoCloseHandle, closing the QFile closes fd too; after a failed open it is closed
    // here.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Status::failure(file.errorString().toStdString());
    }
    return Status::success();
}

bool same_file(const QString& a, const QString& b)
{
    struct stat first {}, second {};
    // An inode number is unique only within its device, so both are compared. A missing path gives
    // false, even against itself.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace regular_file
