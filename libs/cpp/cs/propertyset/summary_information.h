// The summary information of a document (title, author, thumbnail...): a property set with
// one section of the summary format, made new with its default properties or loaded from the
// document's "\005SummaryInformation" stream.
#pragma once

#include "propertyset/cs_property_set.h"

#include <string>

namespace cs
{
// {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
constexpr GUID kSummaryFormatId = com::Guid("{F29F85E0-4FF9-1068-AB91-08002B27B3D9}");
inline constexpr char16_t kSummaryStreamName[] = u"\005SummaryInformation";

enum SummaryPropertyId : uint32_t {
    PIDSI_CODEPAGE = 1,
    PIDSI_TITLE = 2,
    PIDSI_SUBJECT = 3,
    PIDSI_AUTHOR = 4,
    PIDSI_KEYWORDS = 5,
    PIDSI_COMMENTS = 6,
    PIDSI_TEMPLATE = 7,
    PIDSI_LASTAUTHOR = 8,
    PIDSI_REVNUMBER = 9,
    PIDSI_EDITTIME = 10,
    PIDSI_LASTPRINTED = 11,
    PIDSI_CREATE_DTM = 12,
    PIDSI_LASTSAVE_DTM = 13,
    PIDSI_PAGECOUNT = 14,
    PIDSI_WORDCOUNT = 15,
    PIDSI_CHARCOUNT = 16,
    PIDSI_THUMBNAIL = 17,
    PIDSI_APPNAME = 18,
};
} // namespace cs

class CSSummaryInformation : public CSPropertySet
{
  public:
    // A new set with one summary section and its default properties.
    void CreateDefault();
    // Reads the summary stream of the storage; false without the stream, for a failed read or
    // a set without the summary section.
    bool Load(IStorage* storage);

    // Texts of ids 2 to 6: a wide text, or an 8-bit one in the set's code page (property 1,
    // 0 meaning the system's); empty otherwise, also for a code page that cannot be converted.
    std::u16string GetTitle() const { return Text(cs::PIDSI_TITLE); }
    std::u16string GetSubject() const { return Text(cs::PIDSI_SUBJECT); }
    std::u16string GetAuthor() const { return Text(cs::PIDSI_AUTHOR); }
    std::u16string GetKeywords() const { return Text(cs::PIDSI_KEYWORDS); }
    std::u16string GetComments() const { return Text(cs::PIDSI_COMMENTS); }
    std::u16string Text(uint32_t id) const;
    // The raw value of property 17 (after its byte count); none without it.
    const void* GetThumbnail(size_t& size) const;

    // Texts (type 31) of ids 2 to 9 and 18; 32-bit integers (type 3) of 14 to 16.
    bool SetText(uint32_t id, const std::u16string& text);
    bool SetTitle(const std::u16string& text) { return SetText(cs::PIDSI_TITLE, text); }
    bool SetSubject(const std::u16string& text) { return SetText(cs::PIDSI_SUBJECT, text); }
    bool SetAuthor(const std::u16string& text) { return SetText(cs::PIDSI_AUTHOR, text); }
    bool SetKeywords(const std::u16string& text) { return SetText(cs::PIDSI_KEYWORDS, text); }
    bool SetComments(const std::u16string& text) { return SetText(cs::PIDSI_COMMENTS, text); }
    bool SetTemplate(const std::u16string& text) { return SetText(cs::PIDSI_TEMPLATE, text); }
    bool SetLastAuthor(const std::u16string& text) { return SetText(cs::PIDSI_LASTAUTHOR, text); }
    bool SetRevisionNumber(const std::u16string& text) { return SetText(cs::PIDSI_REVNUMBER, text); }
    bool SetApplicationName(const std::u16string& text) { return SetText(cs::PIDSI_APPNAME, text); }
    bool SetCount(uint32_t id, int32_t value);
    bool SetPageCount(int32_t value) { return SetCount(cs::PIDSI_PAGECOUNT, value); }
    bool SetWordCount(int32_t value) { return SetCount(cs::PIDSI_WORDCOUNT, value); }
    bool SetCharacterCount(int32_t value) { return SetCount(cs::PIDSI_CHARCOUNT, value); }

    CSPropertySection* Summary() const { return summary_; }

  private:
    CSPropertySection* summary_ = nullptr;
};
