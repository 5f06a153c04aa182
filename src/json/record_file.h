#pragma once
// A JSON file holding one array of records (objects), as the master-data tabs keep them.

#include "json/json_io.h"
#include "core/file_stamp.h"
#include "core/status.h"

#include <QString>
#include <string>

class RecordFile {
public:
    explicit RecordFile(QString path);
    const QString& path() const { return file; }

    // Reads the records into `records`. Absent and Failed leave an empty array;
    // Failed puts the reason into `error`. Never writes.
    Loaded load(json::Document& records, std::string* error);

    // Replaces the file with `records` atomically, written as it is made (the
    // whole text is never held). When the last load failed, the unreadable file
    // is kept beside it (<file>.unreadable-<date-time>) in the step that
    // replaces it, and the save fails when it cannot be kept. On the save that
    // replaces such a file, `kept_as` gets the kept file's path.
    // With `keep_other`, the file on disk is kept beside it
    // (<file>.replaced-<date-time>) in the same step: another program's version.
    Status save(const json::Value& records, QString* kept_as = nullptr, bool keep_other = false);

    // Whether another program wrote the file since it was last read or written here.
    bool changed_elsewhere() const { return known.changed(file); }

private:
    QString file;
    KnownStamp known;
    bool unreadable = false; // the file on disk failed its last load
};
