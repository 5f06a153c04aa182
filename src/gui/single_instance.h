#pragma once
// One program per data folder: two copies writing the same files would each
// replace what the other wrote. The first start holds a lock in the working
// folder itself (.tillory_lock), which holds however the folder is reached
// (another spelling, a link, a bind mount) and whatever HOME each copy has;
// where the folder takes no file (read-only, full), the lock is in the app-data
// folder, named after the working folder's device and inode. It listens on a
// local socket of that name; a later start on the same folder finds the lock
// held, asks the running copy to bring its window to the front (and to open
// the record it was given, if any), and ends.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    SingleInstance(const QString& appdata_folder, const QString& work_folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Lock {
        Taken,     // this copy holds it
        Held,      // another live copy holds it
        NotMade,   // it could be made nowhere: lock_problem() says why
    };
    // Takes the lock: in the working folder, else in the app-data folder.
    Lock lock();
    // Why the lock could not be made, in the system's words.
    const QString& lock_problem() const { return problem; }
    // Listens for later starts (the lock held); needs the Qt application.
    void listen();
    // Asks the copy holding the lock to come to the front, and to open the
    // saved record at `record` when one is named; false when it could not be
    // reached within a few seconds (still starting, or hung).
    bool ask_running_to_front(const QString& record = {});

    // The name both the lock and the socket derive from.
    const QString& key() const { return name; }

signals:
    // A later start asked for the window.
    void activation_requested();
    // ... and for this saved record in it (after activation_requested).
    void record_requested(const QString& path);

private:
    QString name;
    QString folder_lock_path, appdata_lock_path;
    QString problem;
    std::unique_ptr<QLockFile> file_lock;
    QString socket_path;
    int listening = -1; // the listening socket, once listen() made it
};
