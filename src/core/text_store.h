#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

// Texts one after another in one block of memory, UTF-8. The block grows and
// shrinks in place where the allocator can (a large one is remapped rather than
// copied): a load touches little more memory than the texts it keeps.
class TextStore {
public:
    TextStore() = default;
    TextStore(TextStore&& other) noexcept { swap(other); }
    TextStore& operator=(TextStore&& other) noexcept
    {
        TextStore(std::move(other)).swap(*this);
        return *this;
    }
    ~TextStore();

    void append(std::string_view text);
    size_t size() const { return used; }
    std::string_view view() const { return {block, used}; }
    // Room for `bytes` in all, so that filling it moves nothing.
    void reserve(size_t bytes);
    // Gives back the room beyond the texts.
    void fit();
    void swap(TextStore& other) noexcept;

private:
    char* block = nullptr;
    size_t used = 0, room = 0;
};
