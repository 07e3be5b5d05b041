// XML documents and their elements on libxml2: documents made and parsed, parse errors as
// COM errors with line and column, an ISPersistXml object as a whole document, and the
// element-level pieces an object writes its content with (child elements by tag name,
// element text, numbers and texts in children, containers of items). Every function
// raises its failures as _com_error. Tag names compare case-sensitively.
#pragma once

#include "xml_interfaces.h"

#include "com/ptr.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

typedef struct _xmlDoc xmlDoc;

namespace _xml_util
{

using XmlDocument = std::shared_ptr<xmlDoc>;

// The "xmlns" written on every root element.
inline constexpr char16_t ReportNamespace[] = u"urn:quarzel:reports:10";

// Parse errors: this base plus the parser's error number (below 0x1000).
constexpr HRESULT XML_E_PARSE_BASE = HRESULT(0xC00CE000);

// A new, empty document.
XmlDocument CreateXmlDocument();
// Parses `text`; a text that does not parse raises its parse error (RaiseXmlParseError), and
// so do half of a surrogate pair and a document type declaration anywhere in it.
XmlDocument ParseXmlText(std::u16string_view text);
// The document's text, without XML declaration.
std::u16string DocumentXmlText(xmlDoc* document);

// A parse failure as error information: description "url (line, column): reason", source
// "msxmldom". `code` receives the HRESULT; an error code of 0 builds nothing.
struct XmlParseError {
    int code = 0;
    std::u16string url;
    long line = 0;
    long column = 0;
    std::u16string reason;
};
HRESULT ReportXmlParseError(const XmlParseError& error, HRESULT* code, IErrorInfo** info);
[[noreturn]] void RaiseXmlParseError(const XmlParseError& error);

// Elements and attributes. Attribute names may carry a prefix ("xsi:type").
xmlNode* CreateElement(xmlDoc* document, std::u16string_view name);
std::u16string TagName(xmlNode* element);
std::optional<std::u16string> GetAttribute(xmlNode* element, std::u16string_view name);
void SetAttribute(xmlNode* element, std::u16string_view name, std::u16string_view value);
void AppendText(xmlNode* element, std::u16string_view text);
// The element's text: its text and CDATA children joined whole, comments and processing
// instructions passed over; none without such a child. An element holding an element or an
// entity reference among them is refused (E_INVALIDARG): its text is not one text.
std::optional<std::u16string> ElementText(xmlNode* element);
// The element as an interface for ISPersistXml (valid while its document lives).
CComPtr<IUnknown> ElementInterface(xmlNode* element);
xmlNode* ElementOf(IUnknown* element);

xmlNode* FindChildElement(xmlNode* element, std::u16string_view tagName);
// The child a document must have: its absence raises E_UNEXPECTED with a text naming both
// elements.
xmlNode* RequiredChildElement(xmlNode* element, std::u16string_view tagName);
void WriteElementText(xmlNode* element, const VARIANT& value);
CComVariant ReadElementText(xmlNode* element);
void WriteChildElement(xmlNode* element, std::u16string_view name, const VARIANT& value);
CComVariant ReadChildElement(xmlNode* element, std::u16string_view name);
void WriteChildText(xmlNode* element, std::u16string_view name, BSTR text, IUnknown* context);
// Replaces `text` with the child's text (empty for a missing child).
void ReadChildText(xmlNode* element, std::u16string_view name, CComBSTR& text);
void WriteChildLong(xmlNode* element, std::u16string_view name, LONG value);
// 0 for a missing child; a text that is no number raises the conversion's failure with a
// text naming the element and what it holds.
LONG ReadChildLong(xmlNode* element, std::u16string_view name);
bool ContextOmitsEmptyText(IUnknown* context);

// A collection written as one item element per entry and read back from them.
class CXmlSerializableContainer
{
  public:
    virtual ~CXmlSerializableContainer() = default;
    virtual LONG Count() = 0;
    virtual void Clear() = 0;
    virtual void LoadItem(xmlNode* item, IUnknown* context) = 0;
    virtual void SaveItem(xmlNode* item, IUnknown* context, LONG index) = 0;
};

void WriteContainer(xmlNode* element, std::u16string_view containerName, std::u16string_view itemName,
                    CXmlSerializableContainer& container, IUnknown* context);
void WriteContainerItems(xmlNode* element, std::u16string_view itemName, CXmlSerializableContainer& container,
                         IUnknown* context);
// Without the container element the container stays empty.
void ReadContainer(xmlNode* element, std::u16string_view containerName, std::u16string_view itemName,
                   CXmlSerializableContainer& container, IUnknown* context);
void ReadContainerItems(xmlNode* element, std::u16string_view itemName, CXmlSerializableContainer& container,
                        IUnknown* context);

// Objects as documents.
void LoadObjectFromXmlText(ISPersistXml* object, IUnknown* context, std::u16string_view text);
void LoadObjectFromDocument(ISPersistXml* object, IUnknown* context, const XmlDocument& document);
std::u16string SaveObjectToXmlText(ISPersistXml* object, IUnknown* context);
XmlDocument CreateObjectDocument(ISPersistXml* object, IUnknown* context);
// The object's root element: named by the override or its XML type name, with the
// namespace declarations and "xsi:type", filled by the object itself.
xmlNode* CreateObjectElement(ISPersistXml* object, IUnknown* context, const XmlDocument& document,
                             std::optional<std::u16string_view> name);

// The ids as a task-memory block the caller frees.
HRESULT GetInterfaceMapIds(std::span<const IID> ids, ULONG* count, IID** array);
// The class's ProgID cut before its second dot; a failure leaves `prefix` as it was.
HRESULT GetProgIdPrefix(REFCLSID clsid, std::u16string& prefix);

// While one lives on a thread, GetProgIdPrefix asks the registry once a class and keeps the
// answer: a tree of objects loads without asking it again for every object. Scopes nest; the
// outermost keeps the answers until it ends.
class ProgIdPrefixScope
{
  public:
    ProgIdPrefixScope();
    ~ProgIdPrefixScope();
    ProgIdPrefixScope(const ProgIdPrefixScope&) = delete;
    ProgIdPrefixScope& operator=(const ProgIdPrefixScope&) = delete;

  private:
    bool outermost_;
};

} // namespace _xml_util
