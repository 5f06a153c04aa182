#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <csignal>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomic_file {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The temporaries this process is writing now, by device and inode: the
// removal of stale ones, which may run on another thread, leaves them alone.
// A temporary is created and noted under the lock, and a removal looks and
// unlinks under it, so that it never finds one between the two.
using FileId = QPair<quint64, quint64>;
std::mutex& live_mutex()
{
    static std::mutex mutex;
    return mutex;
}
QSet<FileId>& live_temporaries()
{
    static QSet<FileId> live;
    return live;
}

Status failure(int error_number) { return Status::failure(cause(error_number)); }

// The temporaries under way once more, where a signal handler may read them:
// fixed slots, each filled before it is marked ready and emptied after it is
// marked not ready.
struct SignalSlot {
    std::atomic<bool> claimed{false}, ready{false};
    char path[4096];
};
constexpr int signal_slot_count = 16;
SignalSlot signal_slots[signal_slot_count];

int note_for_signals(const QByteArray& path)
{
    if (size_t(path.size()) >= sizeof signal_slots[0].path)
        return -1;
    for (int i = 0; i < signal_slot_count; ++i) {
        bool free = false;
        if (signal_slots[i].claimed.compare_exchange_strong(free, true)) {
            std::memcpy(signal_slots[i].path, path.constData(), size_t(path.size()) + 1);
            signal_slots[i].ready.store(true);
            return i;
        }
    }
    return -1; // more at once than slots: the start's tidying finds those
}

void forget_for_signals(int slot)
{
    if (slot < 0)
        return;
    signal_slots[slot].ready.store(false);
    signal_slots[slot].claimed.store(false);
}

void remove_temporaries_and_end(int signal_number)
{
    for (SignalSlot& slot : signal_slots)
        if (slot.ready.load())
            ::unlink(slot.path);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// <path>.XXXXXX, created here and not there before; `id` names it while it lives.
int create_temporary(const QString& path, QString& name, mode_t mode, FileId& id)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        name = path + '.' + suffix;
        const std::lock_guard<std::mutex> lock(live_mutex());
        const int fd = ::open(native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            struct stat made {};
            ::fstat(fd, &made);
            id = {quint64(made.st_dev), quint64(made.st_ino)};
            live_temporaries().insert(id);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Syncs the folder, so that a rename in it outlives a power cut. Not every
// file system can; the file is in place either way, so this never fails.
void sync_folder(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// One replacement: the temporary file, removed unless it was renamed.
class Replacement {
public:
    Status run(const QString& path, const Producer& produce, const Options& options);
    ~Replacement()
    {
        if (fd >= 0)
            ::close(fd);
        if (!temporary.isEmpty())
            ::unlink(native(temporary).constData());
        forget_for_signals(signal_slot);
        if (live) {
            const std::lock_guard<std::mutex> lock(live_mutex());
            live_temporaries().remove(id);
        }
    }

private:
    Status keep_old(const QString& target, const QString& kept);
    Status write_directly(const QString& target, bool pipe, const Producer& produce);

    int fd = -1;
    QString temporary;
    FileId id;
    bool live = false; // `id` is noted as a live temporary
    int signal_slot = -1;
};

Status Replacement::run(const QString& path, const Producer& produce, const Options& options)
{
    QString target = path;
    struct stat old {};
    bool exists = false;
    if (options.regular_only) {
        // The name itself, not what a link there points to: anything but a
        // regular file under it is replaced as if there were none.
        exists = ::lstat(native(path).constData(), &old) == 0;
        if (exists && S_ISDIR(old.st_mode))
            return failure(EISDIR);
        exists = exists && S_ISREG(old.st_mode);
    } else {
        const QFileInfo info(path);
        if (info.isSymLink())
            target = info.symLinkTarget();
        exists = ::stat(native(target).constData(), &old) == 0;
        if (exists && S_ISDIR(old.st_mode))
            return failure(EISDIR);
        // Renamed over, a device node or a pipe would be gone, a regular file in its place.
        if (exists && (S_ISCHR(old.st_mode) || S_ISFIFO(old.st_mode)))
            return write_directly(target, S_ISFIFO(old.st_mode), produce);
        if (exists && !S_ISREG(old.st_mode))
            return Status::failure("it is a device or a socket, not a file");
    }
    // A file made read-only is not replaced behind its owner's back.
    if (exists && ::access(native(target).constData(), W_OK) != 0)
        return failure(errno);

    fd = create_temporary(target, temporary, exists ? (old.st_mode & 07777) : 0666, id);
    if (fd < 0) {
        temporary.clear();
        return failure(errno);
    }
    live = true;
    signal_slot = note_for_signals(native(temporary));
    if (exists)
        ::fchmod(fd, old.st_mode & 07777); // the mode given at creation passed through the umask
    Output out(fd);
    if (Status produced = produce(out); !produced)
        return produced;
    if (!out.failed)
        return out.failed;
    // The data on the disk before the name points at it: a crash right after
    // the rename finds the new content, not an empty file.
    if (options.sync && ::fsync(fd) != 0)
        return failure(errno);
    const int closing = ::close(fd);
    fd = -1;
    if (closing != 0)
        return failure(errno);
    const bool keeping = exists && !options.keep_old_as.isEmpty();
    if (keeping)
        if (Status kept = keep_old(target, options.keep_old_as); !kept)
            return kept;
    if (::rename(native(temporary).constData(), native(target).constData()) != 0) {
        const int error = errno;
        // Nothing was replaced, so nothing is kept: the old file is still in place.
        if (keeping)
            ::unlink(native(options.keep_old_as).constData());
        return failure(error);
    }
    temporary.clear();
    if (options.sync)
        sync_folder(QFileInfo(target).absolutePath());
    return Status::success();
}

// A pipe or a character device takes the bytes as they come: there is no old
// content to keep and no new file to put in place.
Status Replacement::write_directly(const QString& target, bool pipe, const Producer& produce)
{
    // A pipe is opened without waiting for a reader, which may never come.
    fd = ::open(native(target).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (pipe ? O_NONBLOCK : 0));
    if (fd < 0)
        return pipe && errno == ENXIO ? Status::failure("no program reads from the pipe") : failure(errno);
    if (pipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Output out(fd);
    if (Status produced = produce(out); !produced)
        return produced;
    if (!out.failed)
        return out.failed;
    const int closing = ::close(fd);
    fd = -1;
    return closing == 0 ? Status::success() : failure(errno);
}

// The old file gets a second name, which then replaces `kept`: it is kept as
// it is, and goes when the rename that follows puts the new file in place.
Status Replacement::keep_old(const QString& target, const QString& kept)
{
    QString link;
    for (int attempt = 0; attempt < 100; ++attempt) {
        link = kept + '.' + QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
        if (::link(native(target).constData(), native(link).constData()) == 0)
            break;
        if (errno == EEXIST)
            continue;
        // A file system without hard links: a copy, written as any file is.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
            QFile old(target);
            if (!old.open(QIODevice::ReadOnly))
                return Status::failure("the old file could not be read: " + old.errorString().toStdString());
            return replace(kept, [&old](Output& out) {
                while (!old.atEnd()) {
                    const QByteArray piece = old.read(1 << 20);
                    if (old.error() != QFileDevice::NoError)
                        return Status::failure("the old file could not be read: " + old.errorString().toStdString());
                    if (Status written = out.write({piece.constData(), size_t(piece.size())}); !written)
                        return written;
                }
                return Status::success();
            });
        }
        return failure(errno);
    }
    if (::rename(native(link).constData(), native(kept).constData()) != 0) {
        const int error = errno;
        ::unlink(native(link).constData());
        return failure(error);
    }
    return Status::success();
}

Status Output::write(std::string_view bytes)
{
    while (failed && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(size_t(n));
            written += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Nothing written without an error number: the disk took no more.
            failed = failure(n < 0 ? errno : ENOSPC);
        }
    }
    return failed;
}

Status replace(const QString& path, const Producer& produce, const Options& options)
{
    Replacement replacement;
    return replacement.run(path, produce, options);
}

Status replace(const QString& path, std::string_view bytes, const Options& options)
{
    return replace(path, [bytes](Output& out) { return out.write(bytes); }, options);
}

void remove_temporaries_on_signals()
{
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_end;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal_number, &action, nullptr);
}

std::string cause(int error_number)
{
    const char* meaning = nullptr;
    switch (error_number) {
    case ENOSPC: meaning = "the disk is full"; break;
    case EDQUOT: meaning = "the disk quota is used up"; break;
    case EFBIG: meaning = "the file grew past the size the system allows"; break;
    case EACCES:
    case EPERM: meaning = "permission denied"; break;
    case EROFS: meaning = "the disk is read-only"; break;
    case EIO: meaning = "the disk reported an input/output error"; break;
    case ENOENT: meaning = "the folder does not exist"; break;
    case ENOTDIR: meaning = "a part of the path is not a folder"; break;
    case EISDIR: meaning = "it is a folder"; break;
    case ENAMETOOLONG: meaning = "the file name is too long"; break;
    }
    const std::string system = std::strerror(error_number);
    return meaning ? meaning + (" (" + system + ")") : system;
}

namespace {
// <stem>.XXXXXX: a dot and six ASCII letters or digits after the stem, as temporaries are named.
constexpr int suffix_length = 7;
bool has_temporary_suffix(const QString& name)
{
    if (name.size() <= suffix_length || name[name.size() - suffix_length] != QLatin1Char('.'))
        return false;
    for (int i = name.size() - suffix_length + 1; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// `text` as the wildcard `pattern` (only '*', any run of characters) names it.
bool matches_wildcard(const QString& text, const QString& pattern)
{
    const QStringList parts = pattern.split(QLatin1Char('*'));
    if (parts.size() == 1)
        return text == pattern;
    const int end = text.size() - parts.last().size();
    if (end < parts.first().size() || !text.startsWith(parts.first()) || !text.endsWith(parts.last()))
        return false;
    int at = parts.first().size();
    for (int i = 1; i + 1 < parts.size(); ++i) {
        const int found = text.indexOf(parts[i], at);
        if (found < 0 || found + parts[i].size() > end)
            return false;
        at = found + parts[i].size();
    }
    return true;
}

// Removes the temporaries in `folder` whose stem (the name before ".XXXXXX")
// `wanted` accepts, in one pass over the folder's names as the system gives
// them; <name>.backup has such a suffix too, and is kept, and so is a
// temporary this process is writing.
template <typename Stem>
void remove_temporaries(const QString& folder, const Stem& wanted, const std::atomic<bool>* stop = nullptr)
{
    const QByteArray path = native(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (stop && stop->load(std::memory_order_relaxed))
            break;
        const size_t length = std::strlen(entry->d_name);
        if (length <= size_t(suffix_length) || entry->d_name[length - suffix_length] != '.')
            continue; // most names: no decoding for them
        const QString name = QFile::decodeName(entry->d_name);
        if (!has_temporary_suffix(name) || name.endsWith(QLatin1String(".backup"))
            || !wanted(name.left(name.size() - suffix_length)))
            continue;
        const std::lock_guard<std::mutex> lock(live_mutex());
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && !live_temporaries().contains({quint64(st.st_dev), quint64(st.st_ino)}))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}
} // namespace

void remove_stale_temporaries(const QString& path)
{
    const QFileInfo info(path);
    remove_temporaries(info.path(), [base = info.fileName()](const QString& stem) { return stem == base; });
}

void remove_stale_temporaries_of(const QString& folder, const QString& names)
{
    remove_temporaries(folder, [&names](const QString& stem) { return matches_wildcard(stem, names); });
}

void remove_stale_temporaries_in(const QString& folder, const QStringList& names, const std::atomic<bool>* stop)
{
    remove_temporaries(
        folder,
        [&names](const QString& stem) {
            return std::any_of(names.begin(), names.end(),
                               [&stem](const QString& name) { return matches_wildcard(stem, name); });
        },
        stop);
}

} // namespace atomic_file
