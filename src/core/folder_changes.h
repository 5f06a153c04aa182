#pragma once
// Whether the files of a folder may have changed since last asked, from the
// system's own reports where it gives them for every change: Linux (inotify)
// on a local disk. Elsewhere, on a network share, or when the reports overflow,
// the answer is always yes, so that a caller looks for itself.

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>

class FolderChanges {
public:
    // Which file names count; the others' changes are no change.
    using Counts = std::function<bool(const char* name)>;

    FolderChanges(const QString& folder, Counts counts);
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // True when the whole folder is to be looked at: at the first call, when
    // reports were lost, and always where there are none. Otherwise false, with
    // `names` the counted files added, removed, renamed, written or touched
    // since the last call. Ask before looking at the folder, so that nothing
    // done meanwhile is missed.
    bool changed(QSet<QByteArray>& names);
    // Whether the reports can be trusted at all: no by default off Linux.
    bool watching() const { return fd >= 0; }

private:
    void stop();

    Counts counts;
    int fd = -1;
    bool first = true;
};
