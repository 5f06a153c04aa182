#pragma once
// One program per data folder: two copies writing the same files would each
// replace what the other wrote. The first start holds a lock named after the
// app-data folder and the working folder and listens on a local socket of the
// same name; a later start on the same pair finds the lock held, asks the
// running copy to bring its window to the front (and to open the record it
// was given, if any), and ends.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    SingleInstance(const QString& appdata_folder, const QString& work_folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock. False only when another live process holds it; a lock
    // that cannot be made at all (a read-only folder) does not stop the start.
    bool lock();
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
    QString lock_path;
    std::unique_ptr<QLockFile> file_lock;
    QString socket_path;
    int listening = -1; // the listening socket, once listen() made it
};
