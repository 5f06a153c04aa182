#pragma once
// What a file looked like when it was last read or written here: whether it
// existed, its size and its modification time to the nanosecond. A writer
// compares it with the file before replacing it, so that what another program
// (or another machine on a shared folder) wrote meanwhile is not lost unseen.

#include <QString>

#include <cstdint>

struct FileStamp {
    bool exists = false;
    bool regular = false; // a plain file, not a pipe, a device or a folder
    std::int64_t size = -1;
    std::int64_t modified_ns = 0;

    // The file as it is now (a link followed).
    static FileStamp of(const QString& path);
    // The same for a path in the system's own encoding, as a folder walk gives it.
    static FileStamp of_native(const char* path);
    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && regular == other.regular && size == other.size
               && modified_ns == other.modified_ns;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp a writer keeps of its file: none until the first read or write,
// and nothing counts as changed before that.
class KnownStamp {
public:
    void remember(const QString& path) { stamp = FileStamp::of(path), known = true; }
    void forget() { known = false; }
    bool changed(const QString& path) const { return known && FileStamp::of(path) != stamp; }

private:
    FileStamp stamp;
    bool known = false;
};
