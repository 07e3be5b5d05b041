/*
 * Fills, reads and edits the summary section of a property set. CreateDefault or a successful Load
 * sets summary_, the section that every getter and setter works on; until then getters return
 * empty results and setters return false. Text turns a stored wide or 8-bit text into UTF-16,
 * taking the 8-bit text's code page from property 1.
 */
#include "propertyset/summary_information.h"

#include "cs/cs_text.h"

#include <algorithm>

#include "com/ptr.h"

using namespace cs::property_types;

void CSSummaryInformation::CreateDefault()
{
    // Cleared first so that a set loaded or built before starts again with no sections.
    RemoveAll();
    byteOrder_ = 0xFFFE;
    format_ = 0;
    systemVersion_ = cs::NewSetSystemVersion();
    classId_ = cs::kSummaryFormatId;
    summary_ = AddSection(cs::kSummaryFormatId);
    if (!summary_)
        return;
    // Stored as a 16-bit signed value: a code page above 32767, such as 65001, becomes negative
    // here and comes back as 65001 through the unsigned read in Text.
    const int16_t codePage = int16_t(cs::AnsiCodePage());
    summary_->SetProperty(cs::PIDSI_CODEPAGE, &codePage, VT_I2);
    for (uint32_t id = cs::PIDSI_TITLE; id <= cs::PIDSI_LASTAUTHOR; ++id)
        summary_->SetProperty(id, u"", VT_LPWSTR);
    summary_->SetProperty(cs::PIDSI_REVNUMBER, u"0", VT_LPWSTR);
    const uint8_t zeroTime[8] = {};
    for (uint32_t id :
         {cs::PIDSI_EDITTIME, cs::PIDSI_LASTPRINTED, cs::PIDSI_LASTSAVE_DTM, cs::PIDSI_CREATE_DTM})
        summary_->SetProperty(id, zeroTime, VT_FILETIME);
    const int32_t zero = 0;
    for (uint32_t id : {cs::PIDSI_PAGECOUNT, cs::PIDSI_WORDCOUNT, cs::PIDSI_CHARCOUNT})
        summary_->SetProperty(id, &zero, VT_I4);
    summary_->SetProperty(cs::PIDSI_APPNAME, u"", VT_LPWSTR);
}

bool CSSummaryInformation::Load(IStorage* storage)
{
    // Reset before anything can fail, so a failed load leaves the getters and setters without a
    // section.
    summary_ = nullptr;
    if (!storage)
        return false;
    CComPtr<IStream> stream;
    if (FAILED(storage->OpenStream(cs::kSummaryStreamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                   &stream)))
        return false;
    if (!Read(stream.get()))
        return false;
    summary_ = FindSection(cs::kSummaryFormatId);
    return summary_ != nullptr;
}

std::u16string CSSummaryInformation::Text(uint32_t id) const
{
    const CSProperty* property = summary_ ? summary_->Find(id) : nullptr;
    size_t size = 0;
    const void* value = property ? property->GetValue(size) : nullptr;
    if (!value)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(value);
    if (property->GetType() == VT_LPWSTR) {
        std::u16string text;
        // The value holds its count of characters, terminator included, as little-endian pairs;
        // for "Hi" size is 6 and the loop stops at the third pair, the zero.
        for (size_t i = 0; i + 1 < size; i += 2) {
            const char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
            if (c == 0)
                break;
            text.push_back(c);
        }
        return text;
    }
    if (property->GetType() != VT_LPSTR)
        return {};
    int codePage = 0;
    size_t codePageSize = 0;
    // Property 1 counts only when it is stored as type 2; any other type leaves the code page 0,
    // meaning the system's.
    if (const void* held = summary_->GetValue(cs::PIDSI_CODEPAGE, codePageSize);
        held && summary_->Find(cs::PIDSI_CODEPAGE)->GetType() == VT_I2) {
        const auto* p = static_cast<const uint8_t*>(held);
        codePage = uint16_t(p[0] | p[1] << 8);
    }
    if (codePage == 0)
        codePage = cs::AnsiCodePage();
    // Only the bytes before the first zero are converted, or all size bytes when there is no zero.
    const size_t length = size_t(std::find(bytes, bytes + size, 0) - bytes);
    std::u16string text;
    cs::DecodeAnsiText({bytes, length}, codePage, text);
    return text;
}

const void* CSSummaryInformation::GetThumbnail(size_t& size) const
{
    // Zeroed first so that size is 0 when there is no section.
    size = 0;
    return summary_ ? summary_->GetValue(cs::PIDSI_THUMBNAIL, size) : nullptr;
}

bool CSSummaryInformation::SetText(uint32_t id, const std::u16string& text)
{
    return summary_ && summary_->SetProperty(id, text.c_str(), VT_LPWSTR);
}

bool CSSummaryInformation::SetCount(uint32_t id, int32_t value)
{
    return summary_ && summary_->SetProperty(id, &value, VT_I4);
}
