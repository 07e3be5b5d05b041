// The looks cells share: format descriptors (colours, alignment, frame, format string and
// a font handle) and font descriptors, kept once each in the pools of descriptor_pool.h.
#pragma once

#include "grid_enumerations.h"
#include "twips.h"

#include <cstdint>
#include <memory>

namespace gridengine
{

using DescriptorHandle = uint16_t;

// Which fields ApplyMasked copies.
enum : uint32_t {
    qgfm_Font = 1,
    qgfm_FormatString = 2,
    qgfm_ForegroundColor = 4,
    qgfm_BackgroundColor = 8,
    qgfm_SelectedForeColor = 16,
    qgfm_SelectedBackColor = 32,
    qgfm_Alignment = 256,
    qgfm_Frame = 512,
};

class CDescriptor
{
  public:
    virtual ~CDescriptor() = default;
    // Negative, zero or positive: the total order of the pool.
    virtual int Compare(const CDescriptor& other) const = 0;
    // A heap copy, or none when memory runs out.
    virtual CDescriptor* Clone() const = 0;
    virtual void CopyFrom(const CDescriptor& other) = 0;
};

class CFontDescriptor : public CDescriptor
{
  public:
    // The screen's GUI font at 8 points (height -160 twips), normal weight.
    CFontDescriptor();
    CFontDescriptor(const CFontDescriptor& other);
    CFontDescriptor& operator=(const CFontDescriptor&) = delete;
    ~CFontDescriptor() override;

    // Face name without case, height, weight, italic: nothing else tells fonts apart.
    int Compare(const CDescriptor& other) const override;
    CDescriptor* Clone() const override;
    void CopyFrom(const CDescriptor& other) override;

    void SetFaceName(const OLECHAR* name); // at most 31 characters
    // Created on the first call and kept until the description changes.
    HFONT GetFontHandle() const;
    // After LogFont was changed in place: the handle is made again when next asked for.
    void LogFontChanged();

    uilib::LOGFONTW LogFont{};

  private:
    mutable HFONT font_ = 0;
};

class CFormatDescriptor : public CDescriptor
{
  public:
    // System colours of the window, its text and the highlight; the font pool's default font.
    CFormatDescriptor();
    CFormatDescriptor(const CFormatDescriptor& other);
    CFormatDescriptor& operator=(const CFormatDescriptor&) = delete;
    ~CFormatDescriptor() override;

    int Compare(const CDescriptor& other) const override;
    CDescriptor* Clone() const override;
    void CopyFrom(const CDescriptor& other) override;

    // An empty text is kept as none; false (old string kept) when the copy fails.
    bool SetFormatString(const OLECHAR* text);
    const OLECHAR* FormatString() const { return formatString_.get(); }
    // Takes a reference on the font and gives back the one held, when they differ.
    void SetFont(DescriptorHandle font);
    DescriptorHandle Font() const { return font_; }
    // Copies the fields the mask names (qgfm_...) from the source.
    void ApplyMasked(const CFormatDescriptor& source, uint32_t mask);
    // The height of "W" in the descriptor's font on the context.
    int GetLineHeight(HDC dc) const;

    COLORREF BackgroundColor;
    COLORREF ForegroundColor;
    COLORREF SelectedBackColor;
    COLORREF SelectedForeColor;
    uint16_t FormatCode = 0;

  private:
    std::unique_ptr<OLECHAR[]> formatString_;
    DescriptorHandle font_;
};

} // namespace gridengine
