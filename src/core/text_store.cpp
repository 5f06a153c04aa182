#include "core/text_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Room about to be filled whole is made present in one call rather than by a
// page fault per 4 KiB as the copy reaches it (a fault costs several
// microseconds on a virtual machine). Only advice: older kernels refuse it.
void prefault(char* block, size_t size)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (size < (uintptr_t(1) << 20))
        return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

} // namespace

TextStore::~TextStore() { std::free(block); }

void TextStore::append(std::string_view text)
{
    if (text.size() > room - used) {
        const size_t wanted = std::max({used + text.size(), room * 2, size_t(64) << 10});
        char* grown = static_cast<char*>(std::realloc(block, wanted));
        if (!grown)
            throw std::bad_alloc();
        block = grown;
        room = wanted;
    }
    if (!text.empty())
        std::memcpy(block + used, text.data(), text.size());
    used += text.size();
}

void TextStore::reserve(size_t bytes)
{
    if (bytes <= room)
        return;
    char* grown = static_cast<char*>(std::realloc(block, bytes));
    if (!grown)
        throw std::bad_alloc();
    block = grown;
    room = bytes;
    prefault(block, room);
}

void TextStore::fit()
{
    if (used == room)
        return;
    if (used == 0) {
        TextStore().swap(*this);
        return;
    }
    if (char* fitted = static_cast<char*>(std::realloc(block, used))) {
        block = fitted;
        room = used;
    }
}

void TextStore::swap(TextStore& other) noexcept
{
    std::swap(block, other.block);
    std::swap(used, other.used);
    std::swap(room, other.room);
}
