// A read cursor over bytes held in memory: every read and seek is checked against the end,
// with arithmetic that cannot overflow, so that offsets and counts taken from a document
// can never reach outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace docsummary
{

class ByteCursor
{
  public:
    explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t position() const { return position_; }
    size_t size() const { return bytes_.size(); }
    size_t remaining() const { return bytes_.size() - position_; }

    // False (and the position unchanged) when the target lies beyond the end.
    bool seek(uint64_t position)
    {
        if (position > bytes_.size())
            return false;
        position_ = static_cast<size_t>(position);
        return true;
    }
    bool skip(uint64_t count) { return count <= remaining() && seek(position_ + count); }
    bool back(size_t count)
    {
        if (count > position_)
            return false;
        position_ -= count;
        return true;
    }

    // The next `count` bytes, consumed; nullptr (nothing consumed) when fewer remain.
    const uint8_t* take(uint64_t count)
    {
        if (count > remaining())
            return nullptr;
        const uint8_t* at = bytes_.data() + position_;
        position_ += static_cast<size_t>(count);
        return at;
    }

    bool u16(uint16_t& value)
    {
        const uint8_t* p = take(2);
        if (!p)
            return false;
        value = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return true;
    }
    bool i16(int16_t& value)
    {
        uint16_t raw = 0;
        if (!u16(raw))
            return false;
        value = static_cast<int16_t>(raw);
        return true;
    }
    bool u32(uint32_t& value)
    {
        const uint8_t* p = take(4);
        if (!p)
            return false;
        value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        return true;
    }
    bool i32(int32_t& value)
    {
        uint32_t raw = 0;
        if (!u32(raw))
            return false;
        value = static_cast<int32_t>(raw);
        return true;
    }

  private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

} // namespace docsummary
