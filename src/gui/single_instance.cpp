#include "gui/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <memory>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// A plain local socket: the few words that pass need no network library,
// whose loading would cost every start. A later start says "front", then
// "open " and a record's path percent-encoded (so that no path breaks the
// line), each on a line of its own, and closes.
namespace {
constexpr char wake_word[] = "front\n";
constexpr char open_word[] = "open ";
constexpr int message_cap = 64 * 1024; // a path is far shorter; more is no start of ours
constexpr int reach_ms = 5000; // a first copy still building its window gets this long

QByteArray message_for(const QString& record)
{
    QByteArray message = wake_word;
    if (!record.isEmpty())
        message += open_word + record.toUtf8().toPercentEncoding("/") + '\n';
    return message;
}

// The record a message names, empty when none.
QString record_in(const QByteArray& message)
{
    for (const QByteArray& line : message.split('\n'))
        if (line.startsWith(open_word))
            return QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(int(sizeof open_word) - 1)));
    return {};
}

// A folder as the system knows it, whatever path reaches it: its device and
// inode; its resolved path where it cannot be looked at.
QByteArray identity(const QString& folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
        return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return (canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical).toUtf8();
}

QString lock_error_text(QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::PermissionError: return QStringLiteral("permission denied");
    case QLockFile::UnknownError: return QStringLiteral("the file could not be written");
    case QLockFile::NoError:
    case QLockFile::LockFailedError: break;
    }
    return {};
}

// The socket's path, in the temporary folder, short as socket paths must be.
bool socket_address(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (size_t(encoded.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

int local_socket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }
} // namespace

SingleInstance::SingleInstance(const QString& appdata_folder, const QString& work_folder, QObject* parent)
    : QObject(parent)
{
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(identity(work_folder), QCryptographicHash::Sha1).toHex().left(16));
    name = QStringLiteral("tillory-") + hash;
    folder_lock_path = QDir(work_folder).filePath(QStringLiteral(".tillory_lock"));
    appdata_lock_path = QDir(appdata_folder).filePath(name + QStringLiteral(".lock"));
    socket_path = QDir(QDir::tempPath()).filePath(name);
}

SingleInstance::~SingleInstance()
{
    if (listening < 0)
        return;
    ::close(listening);
    QFile::remove(socket_path);
}

SingleInstance::Lock SingleInstance::lock()
{
    QStringList reasons;
    for (const QString& path : {folder_lock_path, appdata_lock_path}) {
        if (path == appdata_lock_path)
            QDir().mkpath(QFileInfo(path).absolutePath());
        file_lock = std::make_unique<QLockFile>(path);
        // Held only while the process lives: a lock left by a killed copy is
        // stale at once (its process is gone), whatever its age.
        file_lock->setStaleLockTime(0);
        if (file_lock->tryLock(0))
            return Lock::Taken;
        const QLockFile::LockError error = file_lock->error();
        file_lock.reset();
        if (error == QLockFile::LockFailedError)
            return Lock::Held;
        reasons << QDir::toNativeSeparators(path) + QStringLiteral(": ") + lock_error_text(error);
    }
    problem = reasons.join(QStringLiteral("; "));
    return Lock::NotMade;
}

void SingleInstance::listen()
{
    // Bound in a folder of this user's alone and made theirs before it is moved
    // where others look: no one else connects in between.
    QByteArray private_folder = QFile::encodeName(QDir(QDir::tempPath()).filePath(name + ".XXXXXX"));
    if (!::mkdtemp(private_folder.data()))
        return;
    const QString bound_path = QFile::decodeName(private_folder) + QStringLiteral("/s");
    sockaddr_un address;
    const int fd = socket_address(bound_path, address) ? local_socket() : -1;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::chmod(address.sun_path, S_IRUSR | S_IWUSR) == 0;
    QFile::remove(socket_path); // left by a killed copy; the lock says none runs
    const bool placed = bound && ::rename(address.sun_path, QFile::encodeName(socket_path).constData()) == 0;
    QFile::remove(bound_path);
    ::rmdir(private_folder.constData());
    if (!placed || ::listen(fd, 8) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // An arrival gone before it is taken must not hold the window's thread in accept().
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    listening = fd;
    auto* arrivals = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(arrivals, &QSocketNotifier::activated, this, [this] {
        const int peer = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0)
            return;
        // The words may follow the connection a moment later; the peer closes after them.
        auto* words = new QSocketNotifier(peer, QSocketNotifier::Read, this);
        auto message = std::make_shared<QByteArray>();
        connect(words, &QSocketNotifier::activated, this, [this, words, peer, message] {
            char read_bytes[4096];
            const ssize_t got = ::read(peer, read_bytes, sizeof read_bytes);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            if (got > 0 && message->size() < message_cap) {
                message->append(read_bytes, int(got));
                return;
            }
            words->setEnabled(false);
            words->deleteLater();
            ::close(peer);
            if (!message->contains(wake_word[0]))
                return;
            emit activation_requested();
            if (const QString record = record_in(*message); !record.isEmpty())
                emit record_requested(record);
        });
    });
}

bool SingleInstance::ask_running_to_front(const QString& record)
{
    const QByteArray message = message_for(record);
    sockaddr_un address;
    if (!socket_address(socket_path, address))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < reach_ms) {
        const int fd = local_socket();
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const ssize_t length = ssize_t(message.size());
            const bool sent = ::send(fd, message.constData(), size_t(length), MSG_NOSIGNAL) == length;
            ::close(fd);
            return sent;
        }
        ::close(fd);
        QThread::msleep(100);
    }
    return false;
}
