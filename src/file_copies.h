#pragma once
// Copies of a data file kept beside it before its content is replaced or
// emptied, so that it can still be recovered by hand.

#include "status.h"

#include <QString>

// Copies `path` beside itself as <path>.<tag>-<yyyyMMdd-HHmmss> (a number added
// when that name exists); `copy` gets the copy's path. Failing changes nothing.
Status keep_copy_beside(const QString& path, const QString& tag, QString* copy = nullptr);
