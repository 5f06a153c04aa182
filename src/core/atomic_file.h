#pragma once
// Replacing a file in one step, for every file the program writes. The new
// content goes to a temporary file beside the target (<name>.XXXXXX), is
// checked as it is written, synced to the disk and only then renamed over the
// target: a crash, a kill or a full disk leaves the old file or the new one,
// whole, never a part of either. A failure names its cause, removes the
// temporary and leaves the old file as it was.

#include "core/status.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace atomic_file {

// The temporary file being written, piece by piece. The first failure is kept;
// later writes are skipped and give it again.
class Output {
public:
    Status write(std::string_view bytes);
    // Bytes written so far.
    size_t size() const { return written; }

private:
    friend class Replacement;
    explicit Output(int descriptor) : fd(descriptor) {}

    int fd;
    size_t written = 0;
    Status failed;
};

// Writes the new content into the output; a failure it returns stops the
// replacement, as a failed write does.
using Producer = std::function<Status(Output&)>;

struct Options {
    // When set and the target exists, the old file goes to this name in the
    // same folder (replacing a file of that name) in the step that puts the
    // new one in place: kept as it was, without being read or copied.
    QString keep_old_as;
    // False for a file the program writes again by itself when it finds it
    // missing or empty (built-in defaults where there was no file): replaced
    // in one step still, but not waited for on the disk.
    bool sync = true;
    // For a file of the program's own under a name of its own (an index): only
    // a regular file is written under the name, and a link, a pipe or a device
    // found there is replaced by one, whatever it points to.
    bool regular_only = false;
};

// Replaces `path` with what `produce` writes, or with `bytes`. A path that is
// a symbolic link replaces the file it points to. A pipe or a character device
// (/dev/null, a terminal) is written directly, never renamed over; a pipe that
// no program reads is refused, and so are a block device and a socket. Refused
// too: a folder, and an existing file that may not be written.
Status replace(const QString& path, const Producer& produce, const Options& options = {});
Status replace(const QString& path, std::string_view bytes, const Options& options = {});

// What a failed system call's error number means for the user, with the
// system's own words after it: "the disk is full (No space left on device)".
std::string cause(int error_number);

// From this call on, SIGINT, SIGTERM and SIGHUP first remove the temporaries
// of the replacements under way, then end the process as the signal would
// have: an export interrupted leaves nothing behind. For the command line.
void remove_temporaries_on_signals();

// Removes the temporaries that replacements of `path` left when the process
// was killed before renaming them: <file name>.XXXXXX (six letters or digits)
// in its folder. <file name>.backup has such a suffix too, and is kept. A
// temporary that a replacement of this process is writing now is kept.
void remove_stale_temporaries(const QString& path);
// The same for every file of `folder` whose name matches the wildcard
// `names` ("invoice_*.json", "*.pdf"): their <name>.XXXXXX temporaries go.
void remove_stale_temporaries_of(const QString& folder, const QString& names);
// The same for every file of `folder` that one of `names` (a name, or a
// wildcard) matches, in one walk of the folder however many files it holds;
// the walk ends early once `stop` (when given) is set.
void remove_stale_temporaries_in(const QString& folder, const QStringList& names,
                                 const std::atomic<bool>* stop = nullptr);

} // namespace atomic_file
