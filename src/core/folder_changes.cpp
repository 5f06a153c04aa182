/*
 * Tells which counted files of a folder changed by draining a non-blocking inotify descriptor at
 * each call; the kernel queues the reports in between, so no thread is needed. The constructor
 * opens the descriptor only for the file systems listed in on_local_disk. `fd` doubles as the
 * state: at -1, after a failed set-up or after stop, changed answers true from then on. Off Linux
 * there is no descriptor and the answer is the same.
 */
#include "core/folder_changes.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

// File systems whose changes are all made through this machine's kernel, and
// so all reported; a network share's or a FUSE mount's are not.
bool on_local_disk(const QByteArray& folder)
{
    struct statfs fs {};
    if (::statfs(folder.constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53: // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0x794C7630: // overlayfs
    case 0xF2F52010: // f2fs
    case 0x2FC12FC1: // zfs
        return true;
    default: return false;
    }
}

} // namespace

FolderChanges::FolderChanges(const QString& folder, Counts counts) : counts(std::move(counts))
{
    const QByteArray native = QFile::encodeName(folder);
    if (!on_local_disk(native))
        return;
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    // IN_ONLYDIR makes adding the watch fail when the path is not a folder.
    const uint32_t events = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
                            | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (::inotify_add_watch(fd, native.constData(), events) < 0)
        stop();
}

FolderChanges::~FolderChanges() { stop(); }

void FolderChanges::stop()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool FolderChanges::changed(QSet<QByteArray>& names)
{
    names.clear();
    // The first call answers true but still drains the queue, so reports already taken in do not
    // come up again at the second.
    const bool everything = first || fd < 0;
    first = false;
    if (fd < 0)
        return true;
    // Aligned for the event header and sized for 64 events with the longest names; read fails when
    // the next event does not fit.
    alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // EAGAIN: nothing more to tell
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events vary in length: `len` counts the name with its padding zeros, so both parts
            // are stepped over.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                // Reports lost, or the folder itself gone: look for ever after.
                stop();
                return true;
            }
            // An event about the folder itself, such as a change of its attributes, has no name
            // and a `len` of 0.
            if (event->len > 0 && counts(event->name))
                names.insert(QByteArray(event->name));
        }
    }
    return everything;
}

#else

FolderChanges::FolderChanges(const QString&, Counts counts) : counts(std::move(counts)) { }
FolderChanges::~FolderChanges() = default;
void FolderChanges::stop() { }
bool FolderChanges::changed(QSet<QByteArray>& names)
{
    names.clear();
    return true;
}

#endif
