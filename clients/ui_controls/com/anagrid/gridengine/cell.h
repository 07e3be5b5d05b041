// A grid cell: a small typed value, a format handle into the format pool and an optional
// hook; how it becomes display text, how big it wants to be and how it is painted.
#pragma once

#include "cell_hook.h"
#include "descriptor_pool.h"

#include <cstdint>

namespace gridengine
{

// Type codes of a cell value.
enum : char {
    kCellNull = '0',
    kCellDeferred = '?',
    kCellCurrency = '%',
    kCellBool = 'B',
    kCellDateTime = 'D',
    kCellDate = 'T',
    kCellTime = 'M',
    kCellDouble = 'F',
    kCellInt = 'I',
    kCellUInt = 'U',
    kCellString = 'S',
};

// Parts of one cell to paint.
enum : int { kPaintAll = 0, kPaintBackground = 1, kPaintDecoration = 2, kPaintText = 3 };

// A display text buffer holds this many characters with the terminating zero.
constexpr size_t kDisplayBufferSize = 2049;

class CCellValue
{
  public:
    CCellValue() = default;
    CCellValue(const CCellValue&) = delete;
    CCellValue& operator=(const CCellValue&) = delete;
    virtual ~CCellValue();
    virtual const OLECHAR* GetStringValue() const;

    char Type() const { return type_; }
    void SetNull();
    void SetDeferred();
    // False (value unchanged) when the copy cannot be made; a null text is 'S' without text.
    bool SetString(const OLECHAR* text);
    void SetCurrency(int64_t value);
    void SetBool(bool value);
    void SetDate(char type, double value); // 'D', 'T' or 'M'
    void SetDouble(double value);
    void SetInt(int32_t value);
    void SetUInt(uint32_t value);
    // The source's value; a string is the source's own with `ownString`, else what its
    // GetStringValue gives (a hook may substitute it). False when a string copy fails.
    bool CopyValue(const CCellValue& source, bool ownString);
    // Whether `other` holds the same value: its type and, bit for bit, what it holds (its
    // own string character by character).
    bool SameValue(const CCellValue& other) const;

    int64_t Currency() const { return payload_.currency; }
    bool Bool() const { return payload_.boolean != 0; }
    double Double() const { return payload_.real; } // 'D', 'T', 'M' and 'F'
    int32_t Int() const { return payload_.integer; }
    uint32_t UInt() const { return payload_.unsignedInteger; }
    const OLECHAR* OwnString() const { return type_ == kCellString ? payload_.string : nullptr; }

  protected:
    void MoveValueFrom(CCellValue& other);

  private:
    void FreeString();

    union {
        int64_t currency;
        double real;
        int32_t integer;
        uint32_t unsignedInteger;
        int32_t boolean;
        OLECHAR* string;
    } payload_{};
    char type_ = kCellNull;
};

class CCellData : public CCellValue
{
  public:
    // No hook; a reference on the format pool's default handle.
    CCellData();
    // The value with its own string, the same hook and format handle; throws
    // std::bad_alloc when the string cannot be copied.
    explicit CCellData(const CCellData& source);
    // Takes value, hook and format reference; the source is left empty.
    CCellData(CCellData&& source) noexcept;
    ~CCellData() override;

    const OLECHAR* GetStringValue() const override;

    CCellHook* Hook() const { return hook_; }
    void SetHook(CCellHook* hook);
    DescriptorHandle FormatHandle() const { return format_; }
    const CFormatDescriptor& Format() const { return FormatPool().GetFormat(format_); }
    void SetFormatHandle(DescriptorHandle handle);
    // Takes a handle whose reference the cell's old one was turned into (ReplaceValue).
    void AdoptFormatHandle(DescriptorHandle handle) { format_ = handle; }
    int GetOverflowMode() const;
    char GetValueKind() const; // 'n' for numbers, 's' for the rest

    // The text shown, written into a buffer of kDisplayBufferSize characters.
    const OLECHAR* GetDisplayText(char* kind, OLECHAR* buffer, size_t size) const;
    // In twips on a context mapped to twips; margins in twips too.
    SIZE MeasurePreferredSize(HDC dc, SIZE margin) const;
    // One cell into the rectangle (logical units), which ends as the text rectangle.
    void Paint(HDC dc, RECT& rect, SIZE margin, int part, int drawOptions) const;

  private:
    CCellHook* hook_ = nullptr;
    DescriptorHandle format_;
};

} // namespace gridengine
