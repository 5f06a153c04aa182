#pragma once
// A JSON file holding one array of records (objects), as the master-data tabs keep them.

#include "json_io.h"
#include "status.h"

#include <QString>
#include <string>

class RecordFile {
public:
    enum class Loaded { Read, Absent, Failed };

    explicit RecordFile(QString path);
    const QString& path() const { return file; }

    // Reads the records into `records`. Absent and Failed leave an empty array;
    // Failed puts the reason into `error`. Never writes.
    Loaded load(json::Document& records, std::string* error);

    // Replaces the file with `records` atomically. When the last load failed, the
    // unreadable content is first copied beside the file, and the save stops if
    // that copy fails. On the save that replaces such a file, `kept_as` gets the copy's path.
    Status save(const json::Value& records, QString* kept_as = nullptr);

private:
    Status keep_unreadable_aside();

    QString file;
    bool unreadable = false; // the file on disk failed its last load
    QString aside;           // where its content was copied, once done
    size_t last_size = 0;    // of the text last read or written
};
