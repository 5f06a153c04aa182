#include "gui/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
constexpr char wake_word[] = "front\n";
constexpr int reach_ms = 5000; // a first copy still building its window gets this long

QString resolved(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}
} // namespace

SingleInstance::SingleInstance(const QString& appdata_folder, const QString& work_folder, QObject* parent)
    : QObject(parent)
{
    const QByteArray both = (resolved(appdata_folder) + '\n' + resolved(work_folder)).toUtf8();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(both, QCryptographicHash::Sha1).toHex().left(16));
    name = QStringLiteral("tillory-") + hash;
    // In the app-data folder: the same HOME shares it; the socket's own name is
    // short, as socket paths must be.
    lock_path = QDir(appdata_folder).filePath(name + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::lock()
{
    QDir().mkpath(QFileInfo(lock_path).absolutePath());
    file_lock = std::make_unique<QLockFile>(lock_path);
    // Held only while the process lives: a lock left by a killed copy is stale
    // at once (its process is gone), whatever its age.
    file_lock->setStaleLockTime(0);
    if (file_lock->tryLock(0))
        return true;
    const bool held = file_lock->error() == QLockFile::LockFailedError;
    file_lock.reset();
    return !held;
}

void SingleInstance::listen()
{
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name); // left by a killed copy; the lock says none runs
    if (!server->listen(name))
        return;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains(wake_word[0]))
                    emit activation_requested();
                peer->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::ask_running_to_front()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < reach_ms) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(1000)) {
            socket.write(wake_word);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}
