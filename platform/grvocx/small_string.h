// A text of 16 bytes for the fields of a drawing record: up to 15 characters stand inline, a
// longer text goes to the heap. A layer holds millions of records whose texts are a few
// characters each; std::string takes twice the room for them, and fresh memory is what an
// opening pays most for.
//
// It keeps any bytes, embedded NULs too, and is read through std::string_view. data() is
// always followed by a NUL, so c_str() is data(). Moves leave the source empty.
#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace grvocx
{

class SmallString
{
  public:
    static constexpr size_t kInlineCapacity = 15;

    SmallString() noexcept { setInlineSize(0); }
    SmallString(std::string_view s) { init(s); }
    SmallString(const char* s) { init(std::string_view(s)); }
    SmallString(const std::string& s) { init(s); }
    SmallString(const SmallString& o)
    {
        if (o.isHeap())
            init(o.view());
        else
            std::memcpy(bytes_, o.bytes_, sizeof bytes_);
    }
    SmallString(SmallString&& o) noexcept
    {
        std::memcpy(bytes_, o.bytes_, sizeof bytes_);
        o.setInlineSize(0);
    }
    ~SmallString() { release(); }

    SmallString& operator=(const SmallString& o)
    {
        if (o.isHeap() || this == &o)
            return assign(o.view());
        release();
        std::memcpy(bytes_, o.bytes_, sizeof bytes_);
        return *this;
    }
    SmallString& operator=(SmallString&& o) noexcept
    {
        if (this != &o) {
            release();
            std::memcpy(bytes_, o.bytes_, sizeof bytes_);
            o.setInlineSize(0);
        }
        return *this;
    }
    SmallString& operator=(std::string_view s) { return assign(s); }
    SmallString& operator=(const std::string& s) { return assign(s); }
    SmallString& operator=(const char* s) { return assign(std::string_view(s)); }

    // `s` may point into this text itself.
    SmallString& assign(std::string_view s)
    {
        if (s.size() <= kInlineCapacity) {
            char copy[kInlineCapacity];
            if (!s.empty())
                std::memcpy(copy, s.data(), s.size());
            release();
            if (!s.empty())
                std::memcpy(bytes_, copy, s.size());
            setInlineSize(s.size());
        } else {
            char* p = allocate(s);
            release();
            setHeap(p, s.size());
        }
        return *this;
    }
    void clear() noexcept
    {
        release();
        setInlineSize(0);
    }

    size_t size() const noexcept { return isHeap() ? heapSize() : kInlineCapacity - bytes_[15]; }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    const char* data() const noexcept { return isHeap() ? heapPointer() : bytes_; }
    // For changes in place of the characters, not of the length.
    char* data() noexcept { return isHeap() ? heapPointer() : bytes_; }
    const char* c_str() const noexcept { return data(); }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](size_t i) const noexcept { return data()[i]; }

    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const SmallString& a, const SmallString& b) noexcept
    {
        return a.view() == b.view();
    }
    friend bool operator==(const SmallString& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const SmallString& a, const std::string& b) noexcept
    {
        return a.view() == std::string_view(b);
    }
    friend bool operator==(const SmallString& a, const char* b) noexcept
    {
        return a.view() == std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const SmallString& a, const SmallString& b) noexcept
    {
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const SmallString& a, std::string_view b) noexcept
    {
        return a.view() <=> b;
    }
    friend std::strong_ordering operator<=>(const SmallString& a, const std::string& b) noexcept
    {
        return a.view() <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const SmallString& a, const char* b) noexcept
    {
        return a.view() <=> std::string_view(b);
    }

    // For messages: the same text a std::string would give.
    friend std::string operator+(const SmallString& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(std::string a, const SmallString& b)
    {
        return std::move(a.append(b.view()));
    }
    friend std::string operator+(const char* a, const SmallString& b)
    {
        return std::string(a).append(b.view());
    }
    friend std::ostream& operator<<(std::ostream& out, const SmallString& s) { return out << s.view(); }

  private:
    // Inline: the characters, a NUL, and in the last byte 15 minus the length (so a text of 15
    // ends on the NUL that byte then is). Heap: the pointer, then the length in the next seven
    // bytes, and kHeapMark in the last byte.
    static_assert(std::endian::native == std::endian::little, "the heap length shares the mark byte");
    static constexpr char kHeapMark = char(0x80);
    static constexpr uint64_t kLengthMask = (uint64_t(1) << 56) - 1;

    bool isHeap() const noexcept { return bytes_[15] == kHeapMark; }
    char* heapPointer() const noexcept
    {
        char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    size_t heapSize() const noexcept
    {
        uint64_t v;
        std::memcpy(&v, bytes_ + 8, sizeof v);
        return static_cast<size_t>(v & kLengthMask);
    }
    void setInlineSize(size_t n) noexcept
    {
        bytes_[n] = '\0';
        bytes_[15] = static_cast<char>(kInlineCapacity - n);
    }
    void setHeap(char* p, size_t n) noexcept
    {
        const uint64_t v = n;
        std::memcpy(bytes_, &p, sizeof p);
        std::memcpy(bytes_ + 8, &v, sizeof v);
        bytes_[15] = kHeapMark;
    }
    static char* allocate(std::string_view s)
    {
        if (s.size() > kLengthMask)
            throw std::length_error("text too long");
        char* p = new char[s.size() + 1];
        std::memcpy(p, s.data(), s.size());
        p[s.size()] = '\0';
        return p;
    }
    void init(std::string_view s)
    {
        if (s.size() <= kInlineCapacity) {
            if (!s.empty())
                std::memcpy(bytes_, s.data(), s.size());
            setInlineSize(s.size());
        } else {
            setHeap(allocate(s), s.size());
        }
    }
    void release() noexcept
    {
        if (isHeap())
            delete[] heapPointer();
    }

    alignas(8) char bytes_[16];
};

static_assert(sizeof(SmallString) == 16);

} // namespace grvocx

template <> struct std::hash<grvocx::SmallString> {
    size_t operator()(const grvocx::SmallString& s) const noexcept
    {
        return std::hash<std::string_view>()(s.view());
    }
};
