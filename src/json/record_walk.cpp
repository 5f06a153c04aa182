#include "json/record_walk.h"

// The place in `keys` of `key`, or -1.
int key_index(std::string_view key, std::initializer_list<std::string_view> keys)
{
    int index = 0;
    for (std::string_view wanted : keys) {
        if (key == wanted)
            return index;
        ++index;
    }
    return -1;
}
