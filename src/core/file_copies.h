#pragma once
// Copies of a data file kept beside it before its content is replaced or
// emptied, so that it can still be recovered by hand.

#include "core/status.h"

#include <QString>

// <path>.<tag>-<yyyyMMdd-HHmmss>, with a number added when that name exists:
// the name of a copy kept beside `path` now.
QString copy_name_beside(const QString& path, const QString& tag);

// Copies `path` beside itself under copy_name_beside; `copy` gets the copy's
// path. Failing changes nothing.
Status keep_copy_beside(const QString& path, const QString& tag, QString* copy = nullptr);
