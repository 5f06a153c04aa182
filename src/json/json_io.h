#pragma once
// One reader and writer for every JSON file of the program.
// Reading is strict (no byte-order mark, valid UTF-8, valid JSON); writing keeps
// member order and produces the indented, unescaped-UTF-8 form our files use.

#include "json/json_read.h"
#include "json/json_value.h"
#include "json/json_write.h"
