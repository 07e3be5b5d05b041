// A growing text buffer written through a raw pointer: the DXF writer asks for room once per
// group and writes the code and value straight into it, without a check per character.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace grvocx
{

class TextBuffer
{
  public:
    void reserve(size_t bytes)
    {
        if (bytes > capacity_)
            grow(bytes - size_);
    }
    // Where at least n more bytes may be written; commit() tells where the writing ended.
    char* room(size_t n)
    {
        if (capacity_ - size_ < n)
            grow(n);
        return data_.get() + size_;
    }
    void commit(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
    void append(std::string_view text)
    {
        char* at = room(text.size());
        std::memcpy(at, text.data(), text.size());
        size_ += text.size();
    }
    std::string_view view() const { return {data_.get(), size_}; }
    void clear() { size_ = 0; }
    size_t size() const { return size_; }

  private:
    void grow(size_t n)
    {
        // Pages of the new buffer are not touched before they are written.
        const size_t capacity = std::max(size_ + n, capacity_ * 2);
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0)
            std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }
    std::unique_ptr<char[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

} // namespace grvocx
