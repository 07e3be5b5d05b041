/*
 * Wraps libxml2 for the library's XML persistence. Documents are parsed from UTF-16 text and
 * dumped back to it, and elements are built and read through the value helpers here. Objects
 * implementing ISPersistXml load from, and save into, an element handed to them as an
 * IXmlElementNode. Parsing refuses lone surrogates and document type declarations, and turns the
 * first parse error into a COM error with line and column. Failures leave as exceptions, among
 * them the _com_error of raise and RaiseXmlParseError. A per-thread cache of ProgID prefixes lives
 * for the length of the outermost ProgIdPrefixScope, which LoadObjectFromDocument opens around
 * each load.
 */
#include "xml_document.h"

#include "error_layer.h"

#include "com/error_info.h"
#include "com/object.h"
#include "com/runtime.h"
#include "com/task_memory.h"
#include "com/utf.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace _xml_util
{
namespace
{
// The pointer is valid only while `text` lives and is unchanged.
const xmlChar* utf8(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

std::u16string fromXml(const xmlChar* text)
{
    // A null libxml string reads as empty.
    return text ? com::ToUtf16(reinterpret_cast<const char*>(text)) : std::u16string();
}

[[noreturn]] void raise(HRESULT hr)
{
    throw _com_error(hr);
}

template <class T> T* made(T* node)
{
    // Any libxml constructor returning null is taken as out of memory.
    if (!node)
        raise(E_OUTOFMEMORY);
    return node;
}

// Prefix and local name joined, as the name reads in the document.
std::u16string qualifiedName(const xmlChar* name, const xmlNs* ns)
{
    // Example: name "type" with prefix "xsi" reads "xsi:type"; a namespace without a prefix adds
    // nothing.
    std::u16string result = ns && ns->prefix ? fromXml(ns->prefix) + u":" : u"";
    return result + fromXml(name);
}

bool isText(const xmlNode* node)
{
    return node && (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE);
}

std::u16string variantText(const VARIANT& value)
{
    CComVariant text;
    SA_CHECK(VariantChangeType(&text, &value, 0, VT_BSTR), IUnknown::iid, nullptr);
    // The BSTR's length, not its first zero, bounds the copy, and a null BSTR gives an empty text.
    return std::u16string(text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal));
}

void freeDocument(xmlDoc* document)
{
    xmlFreeDoc(document);
}

// Keeps the first error of a parse.
struct FirstError {
    xmlError error{};
    bool seen = false;
    ~FirstError()
    {
        if (seen)
            xmlResetError(&error);
    }
    static void record(void* self, xmlError* raised)
    {
        auto* first = static_cast<FirstError*>(self);
        // Warnings are passed over and only the first error is copied. seen is set only when the
        // copy succeeded, so the destructor frees only what xmlCopyError filled.
        if (first->seen || !raised || raised->level < XML_ERR_ERROR)
            return;
        first->seen = xmlCopyError(raised, &first->error) == 0;
    }
};

// The element handed to an object's SaveXml and LoadXml.
class ElementNode : public com::ObjectRoot, public IXmlElementNode
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<ElementNode, IXmlElementNode>(this, iid); }
    // The node is borrowed: it lives as long as the document holding it, not as long as this
    // object.
    xmlNode* Node() override { return node_; }
    void Bind(xmlNode* node) { node_ = node; }

  private:
    xmlNode* node_ = nullptr;
};

class PersistCall
{
  public:
    // A failure of the object's own load or save, raised with its error information.
    static void check(HRESULT hr, ISPersistXml* object) { SA_CHECK(hr, ISPersistXml::iid, object); }
};
} // namespace

XmlDocument CreateXmlDocument()
{
    xmlInitParser();
    // xmlInitParser comes before any other libxml use. The document is owned by XmlDocument and
    // freed with xmlFreeDoc.
    return XmlDocument(made(xmlNewDoc(BAD_CAST "1.0")), freeDocument);
}

namespace
{
// The first character of `text` that is half of a surrogate pair, if any: a document holds
// none (it would be read as U+FFFD, a text that was never written).
std::optional<std::size_t> loneSurrogate(std::u16string_view text)
{
    // Example: in u"a\xD83D\xDE00b" the pair at 1 and 2 is skipped together. In u"a\xDE00" the low
    // half at 1 is returned, and so is a high half at the end of a text.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return i;
    }
    return std::nullopt;
}

[[noreturn]] void refuseAt(std::u16string_view text, std::size_t at, int code, const std::u16string& reason)
{
    XmlParseError error;
    error.code = code;
    error.line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == u'\n') {
            ++error.line;
            lineStart = i + 1;
        }
    error.column = long(at - lineStart + 1);
    error.reason = reason;
    RaiseXmlParseError(error);
}

// Set while a document type declaration is met: the parse stops there.
thread_local bool doctypeMet = false;

void refuseDoctype(void* parser, const xmlChar*, const xmlChar*, const xmlChar*)
{
    // The flag is per thread, so concurrent parses do not see each other's declaration.
    doctypeMet = true;
    xmlStopParser(static_cast<xmlParserCtxt*>(parser));
}
} // namespace

XmlDocument ParseXmlText(std::u16string_view text)
{
    xmlInitParser();
    // This check runs on the UTF-16 text, before the conversion to UTF-8 below.
    if (const auto at = loneSurrogate(text))
        refuseAt(text, *at, XML_ERR_INVALID_CHAR,
                 u"half of a surrogate pair (code " + com::ToUtf16(std::to_string(unsigned(text[*at]))) +
                     u") is no character");
    const std::string bytes = com::ToUtf8(text);
    // xmlCtxtReadMemory takes an int length, so a longer byte string could not be passed whole.
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max()))
        ThrowError(0, E_INVALIDARG, u"The document is longer than 2 GiB, more than can be read.",
                   SA_SOURCE_FILE, __LINE__);
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> parser(made(xmlNewParserCtxt()),
                                                                    xmlFreeParserCtxt);
    // A document type declaration could declare entities, whose expansion nothing bounds once
    // the parser's size limits are lifted: such a document is refused where it starts. No
    // saved key carries one.
    parser->sax->internalSubset = refuseDoctype;
    // The flag is reset for each parse, since on this thread it outlives the previous one.
    doctypeMet = false;
    // The first error is the one reported (later ones follow from it); nothing is printed.
    // The handler is the calling thread's own and is put back afterwards.
    FirstError first;
    void* const previousContext = xmlStructuredErrorContext;
    const xmlStructuredErrorFunc previous = xmlStructuredError;
    xmlSetStructuredErrorFunc(&first, FirstError::record);
    // No network, no external entities or DTDs; white space is kept. A document is read
    // whatever its size and the size of its texts (the parser's own limits are 10,000,000
    // bytes): what the writer of the document accepted is what bounds them.
    xmlDoc* parsed = xmlCtxtReadMemory(parser.get(), bytes.data(), int(bytes.size()), nullptr, "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_HUGE);
    // The previous handler is restored before any error is raised, so libxml keeps no pointer to
    // `first` once this function leaves.
    xmlSetStructuredErrorFunc(previousContext, previous);
    XmlDocument document(parsed, freeDocument);
    // This comes before the well-formedness check because stopping the parser also leaves it not
    // well formed. The refusal must be reported in place of whatever error the stop recorded.
    if (doctypeMet) {
        XmlParseError error;
        error.code = XML_ERR_DOCTYPE_NOT_FINISHED;
        error.line = parser->input ? parser->input->line : 0;
        error.column = parser->input ? parser->input->col : 0;
        error.reason = u"a document type declaration is not accepted";
        RaiseXmlParseError(error);
    }
    // A document that came back but is not well formed is freed by `document` and reported as an
    // error.
    if (document && parser->wellFormed)
        return document;
    // Without a recorded error the context's last one is used. A code of 0, or no error at all,
    // becomes XML_ERR_INTERNAL_ERROR, so this never reports the no-error case.
    const xmlError* failure = first.seen ? &first.error : xmlCtxtGetLastError(parser.get());
    XmlParseError error;
    error.code = failure && failure->code ? failure->code : XML_ERR_INTERNAL_ERROR;
    if (failure) {
        error.line = failure->line;
        // libxml keeps the column of an error in int2.
        error.column = failure->int2;
        error.url = failure->file ? com::ToUtf16(failure->file) : u"";
        std::string reason = failure->message ? failure->message : "";
        // Trailing newlines and spaces are cut so the description reads on one line.
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
            reason.pop_back();
        error.reason = com::ToUtf16(reason);
    }
    RaiseXmlParseError(error);
}

std::u16string DocumentXmlText(xmlDoc* document)
{
    // Only the root element is written: there is no XML declaration, and level 0 with formatting
    // off adds no indentation. A document without a root gives an empty text.
    xmlNode* root = xmlDocGetRootElement(document);
    if (!root)
        return {};
    std::unique_ptr<xmlBuffer, void (*)(xmlBuffer*)> buffer(made(xmlBufferCreate()), xmlBufferFree);
    if (xmlNodeDump(buffer.get(), document, root, 0, 0) < 0)
        raise(E_OUTOFMEMORY);
    return fromXml(xmlBufferContent(buffer.get()));
}

HRESULT ReportXmlParseError(const XmlParseError& error, HRESULT* code, IErrorInfo** info)
{
    *code = S_OK;
    *info = nullptr;
    // Code 0 means no error: S_OK with no code and no error information.
    if (error.code == 0)
        return S_OK;
    CComPtr<ICreateErrorInfo> created;
    if (const HRESULT hr = CreateErrorInfo(&created); FAILED(hr))
        return hr;
    // The document's location, when it has one, then the place: "file.xml (1, 54): reason".
    const std::u16string description = (error.url.empty() ? u"" : error.url + u" ") + u"(" +
                                       com::ToUtf16(std::to_string(error.line)) + u", " +
                                       com::ToUtf16(std::to_string(error.column)) + u"): " + error.reason;
    std::u16string source = u"msxmldom";
    created->SetDescription(const_cast<LPOLESTR>(description.c_str()));
    created->SetSource(source.data());
    *code = HRESULT(uint32_t(XML_E_PARSE_BASE) | (uint32_t(error.code) & 0xFFFu));
    // `code` keeps only the low 12 bits of the libxml code under XML_E_PARSE_BASE, so 0x1005 and
    // 0x005 give one HRESULT. The caller receives the reference that QueryInterface adds;
    // `created` drops its own on return.
    return created->QueryInterface(IErrorInfo::iid, reinterpret_cast<void**>(info));
}

void RaiseXmlParseError(const XmlParseError& error)
{
    HRESULT code = S_OK;
    IErrorInfo* info = nullptr;
    if (const HRESULT hr = ReportXmlParseError(error, &code, &info); FAILED(hr))
        throw _com_error(hr);
    // This always throws. false hands the reference in `info` to the _com_error without adding
    // one. A code that did not fail, as error.code 0 gives, becomes E_FAIL.
    throw _com_error(FAILED(code) ? code : E_FAIL, info, false);
}

xmlNode* CreateElement(xmlDoc* document, std::u16string_view name)
{
    const std::string text = com::ToUtf8(name);
    // xmlValidateName with 0 allows no surrounding spaces, and an empty or invalid name is
    // E_INVALIDARG. The element is created in no namespace and under no parent.
    if (text.empty() || xmlValidateName(utf8(text), 0) != 0)
        raise(E_INVALIDARG);
    return made(xmlNewDocNode(document, nullptr, utf8(text), nullptr));
}

std::u16string TagName(xmlNode* element)
{
    return qualifiedName(element->name, element->ns);
}

std::optional<std::u16string> GetAttribute(xmlNode* element, std::u16string_view name)
{
    for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next)
        if (qualifiedName(attribute->name, attribute->ns) == name) {
            // inLine 1 substitutes entity references into the value. An attribute with no value
            // nodes gives an empty string, not nullopt, which means absent.
            xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
            std::u16string result = fromXml(value);
            xmlFree(value);
            return result;
        }
    return std::nullopt;
}

void SetAttribute(xmlNode* element, std::u16string_view name, std::u16string_view value)
{
    const std::string n = com::ToUtf8(name), v = com::ToUtf8(value);
    for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next)
        if (qualifiedName(attribute->name, attribute->ns) == name) {
            // An existing attribute keeps its namespace and local name; only its value changes.
            made(xmlSetNsProp(element, attribute->ns, attribute->name, utf8(v)));
            return;
        }
    // A new attribute is named exactly as given, prefix and colon included, with no namespace.
    // "xsi:type" is stored under that whole name, and qualifiedName finds it again by the same
    // text.
    made(xmlNewProp(element, utf8(n), utf8(v)));
}

void AppendText(xmlNode* element, std::u16string_view text)
{
    // An empty text adds no node: the element reads and writes the same without it.
    if (text.empty())
        return;
    const std::string bytes = com::ToUtf8(text);
    // The byte length is passed, so the text needs no terminating zero of its own.
    xmlNode* node = made(xmlNewDocTextLen(element->doc, utf8(bytes), int(bytes.size())));
    xmlAddChild(element, node);
}

std::optional<std::u16string> ElementText(xmlNode* element)
{
    std::optional<std::u16string> text;
    // The result is nullopt only when no text or CDATA child exists, so <a/> reads as no text.
    // Several text and CDATA nodes are joined in order, and comments and processing instructions
    // are passed over. Any other child, such as an element or an entity reference, is refused.
    for (xmlNode* child = element->children; child; child = child->next) {
        if (isText(child)) {
            if (text)
                *text += fromXml(child->content);
            else
                text = fromXml(child->content);
        } else if (child->type != XML_COMMENT_NODE && child->type != XML_PI_NODE) {
            const std::u16string description = u"The element " + TagName(element) +
                                               u" holds a text: it holds no element or entity (line " +
                                               com::ToUtf16(std::to_string(xmlGetLineNo(child))) + u").";
            ThrowError(0, E_INVALIDARG, description.c_str(), SA_SOURCE_FILE, __LINE__);
        }
    }
    return text;
}

CComPtr<IUnknown> ElementInterface(xmlNode* element)
{
    auto* node = new com::Object<ElementNode>();
    // The CComPtr holds the reference the caller gets. The element is bound afterwards and is not
    // owned by the object.
    CComPtr<IUnknown> result(static_cast<IXmlElementNode*>(node));
    node->Bind(element);
    return result;
}

xmlNode* ElementOf(IUnknown* element)
{
    CComPtr<IXmlElementNode> node;
    // Any object answering IXmlElementNode is accepted; anything else, or null, gives nullptr.
    if (!element || FAILED(element->QueryInterface(IXmlElementNode::iid, node.out())) || !node)
        return nullptr;
    return node->Node();
}

xmlNode* FindChildElement(xmlNode* element, std::u16string_view tagName)
{
    // Only direct children are searched, and the first match in document order wins.
    for (xmlNode* child = element->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && TagName(child) == tagName)
            return child;
    return nullptr;
}

void WriteElementText(xmlNode* element, const VARIANT& value)
{
    AppendText(element, variantText(value));
}

CComVariant ReadElementText(xmlNode* element)
{
    // A missing text leaves VT_EMPTY; otherwise the value is VT_BSTR, even for numbers written by
    // WriteChildLong.
    CComVariant value;
    if (const auto text = ElementText(element))
        value = CComVariant(std::u16string_view(*text));
    return value;
}

void WriteChildElement(xmlNode* element, std::u16string_view name, const VARIANT& value)
{
    xmlNode* child = CreateElement(element->doc, name);
    // The child is attached only after its text is written, so a failure frees it and leaves
    // `element` unchanged.
    try {
        WriteElementText(child, value);
    } catch (...) {
        xmlFreeNode(child);
        throw;
    }
    xmlAddChild(element, child);
}

CComVariant ReadChildElement(xmlNode* element, std::u16string_view name)
{
    xmlNode* child = FindChildElement(element, name);
    // A missing child and an empty one both read as VT_EMPTY.
    return child ? ReadElementText(child) : CComVariant();
}

void WriteChildText(xmlNode* element, std::u16string_view name, BSTR text, IUnknown* context)
{
    // An empty or null text is left out entirely when the context asks for it. Otherwise it is
    // written as an empty element, since AppendText adds no node.
    if (SysStringLen(text) == 0 && ContextOmitsEmptyText(context))
        return;
    CComVariant value(std::u16string_view(text ? text : u"", SysStringLen(text)));
    WriteChildElement(element, name, value);
}

void ReadChildText(xmlNode* element, std::u16string_view name, CComBSTR& text)
{
    CComVariant value = ReadChildElement(element, name);
    // ReadChildElement gives only VT_EMPTY or VT_BSTR, so only VT_EMPTY is converted here, to an
    // empty string.
    if (value.vt != VT_BSTR)
        SA_CHECK(VariantChangeType(&value, &value, 0, VT_BSTR), IUnknown::iid, nullptr);
    text = CComBSTR(std::u16string_view(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal)));
}

void WriteChildLong(xmlNode* element, std::u16string_view name, LONG value)
{
    // The number goes through the same conversion to VT_BSTR as any other value.
    WriteChildElement(element, name, CComVariant(value));
}

LONG ReadChildLong(xmlNode* element, std::u16string_view name)
{
    CComVariant value = ReadChildElement(element, name);
    // A missing or empty element reads as 0.
    if (value.vt == VT_EMPTY)
        return 0;
    CComVariant number;
    if (const HRESULT hr = VariantChangeType(&number, &value, 0, VT_I4); FAILED(hr)) {
        std::u16string shown;
        if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR)) && value.bstrVal)
            shown = value.bstrVal;
        // Example: "3000000000" fails with DISP_E_OVERFLOW and the message names the range. "abc"
        // fails with another code and gets the shorter message.
        const std::u16string refused =
            u"The element " + std::u16string(name) + u" holds \"" + shown + u"\", which is not " +
            (hr == DISP_E_OVERFLOW ? u"a whole number from -2147483648 to 2147483647." : u"a whole number.");
        ThrowError(0, hr, refused.c_str(), SA_SOURCE_FILE, __LINE__);
    }
    return number.lVal;
}

xmlNode* RequiredChildElement(xmlNode* element, std::u16string_view tagName)
{
    xmlNode* child = FindChildElement(element, tagName);
    if (!child) {
        const std::u16string refused =
            u"The element " + TagName(element) + u" has no " + std::u16string(tagName) + u" element.";
        // A missing required child is E_UNEXPECTED, and the text names the parent's tag.
        ThrowError(0, E_UNEXPECTED, refused.c_str(), SA_SOURCE_FILE, __LINE__);
    }
    return child;
}

bool ContextOmitsEmptyText(IUnknown* context)
{
    CComPtr<ISerializationContextEx> extended;
    // A null context, or one without ISerializationContextEx, omits nothing.
    if (!context || FAILED(context->QueryInterface(ISerializationContextEx::iid, extended.out())) ||
        !extended)
        return false;
    LONG flags = 0;
    SA_CHECK(extended->GetFlags(&flags), ISerializationContextEx::iid, extended);
    return (flags & XmlContextOmitEmptyText) != 0;
}

void WriteContainer(xmlNode* element, std::u16string_view containerName, std::u16string_view itemName,
                    CXmlSerializableContainer& container, IUnknown* context)
{
    xmlNode* target = element;
    // An empty containerName writes the items straight into `element`. Otherwise the container
    // element is added first, so it appears even for an empty container.
    if (!containerName.empty()) {
        target = CreateElement(element->doc, containerName);
        xmlAddChild(element, target);
    }
    WriteContainerItems(target, itemName, container, context);
}

void WriteContainerItems(xmlNode* element, std::u16string_view itemName, CXmlSerializableContainer& container,
                         IUnknown* context)
{
    // Count is read once and items are written in index order. Each item is attached only after
    // SaveItem returns, and freed if SaveItem throws.
    const LONG count = container.Count();
    for (LONG index = 0; index < count; ++index) {
        xmlNode* item = CreateElement(element->doc, itemName);
        try {
            container.SaveItem(item, context, index);
        } catch (...) {
            xmlFreeNode(item);
            throw;
        }
        xmlAddChild(element, item);
    }
}

void ReadContainer(xmlNode* element, std::u16string_view containerName, std::u16string_view itemName,
                   CXmlSerializableContainer& container, IUnknown* context)
{
    // The container is cleared first, so a missing container element leaves it empty rather than
    // as it was.
    container.Clear();
    xmlNode* source = containerName.empty() ? element : FindChildElement(element, containerName);
    if (source)
        ReadContainerItems(source, itemName, container, context);
}

void ReadContainerItems(xmlNode* element, std::u16string_view itemName, CXmlSerializableContainer& container,
                        IUnknown* context)
{
    container.Clear();
    // Only direct children named itemName are loaded, in document order; other children are passed
    // over.
    for (xmlNode* child = element->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && TagName(child) == itemName)
            container.LoadItem(child, context);
}

void LoadObjectFromXmlText(ISPersistXml* object, IUnknown* context, std::u16string_view text)
{
    // A parse error is raised before the object is asked to load anything.
    LoadObjectFromDocument(object, context, ParseXmlText(text));
}

void LoadObjectFromDocument(ISPersistXml* object, IUnknown* context, const XmlDocument& document)
{
    xmlNode* root = xmlDocGetRootElement(document.get());
    // A document without a root element loads nothing and leaves the object as it is.
    if (!root)
        return;
    // The scope caches, on this thread, the ProgID prefixes looked up during this load and during
    // any loads nested inside it.
    const ProgIdPrefixScope prefixes;
    CComPtr<IUnknown> element = ElementInterface(root);
    PersistCall::check(object->LoadXml(element, context), object);
}

std::u16string SaveObjectToXmlText(ISPersistXml* object, IUnknown* context)
{
    const XmlDocument document = CreateObjectDocument(object, context);
    return DocumentXmlText(document.get());
}

XmlDocument CreateObjectDocument(ISPersistXml* object, IUnknown* context)
{
    XmlDocument document = CreateXmlDocument();
    // nullopt names the root after the object's XML type name.
    xmlNode* root = CreateObjectElement(object, context, document, std::nullopt);
    // The root is set only after the object has saved into it.
    xmlDocSetRootElement(document.get(), root);
    return document;
}

xmlNode* CreateObjectElement(ISPersistXml* object, IUnknown* context, const XmlDocument& document,
                             std::optional<std::u16string_view> name)
{
    CComBSTR typeName;
    object->GetXmlTypeName(&typeName);
    // The element is owned here until SaveXml has returned and its check has passed. An exception
    // before that frees the element with whatever was written into it.
    std::unique_ptr<xmlNode, void (*)(xmlNode*)> element(
        CreateElement(document.get(), name ? *name : typeName.view()), xmlFreeNode);
    // The root carries the report namespace, the two XML Schema prefixes and xsi:type naming the
    // object's type, each set through SetAttribute.
    SetAttribute(element.get(), u"xmlns", ReportNamespace);
    SetAttribute(element.get(), u"xmlns:xsi", u"http://www.w3.org/2001/XMLSchema-instance");
    SetAttribute(element.get(), u"xmlns:xsd", u"http://www.w3.org/2001/XMLSchema");
    SetAttribute(element.get(), u"xsi:type", typeName.view());
    CComPtr<IUnknown> handle = ElementInterface(element.get());
    PersistCall::check(object->SaveXml(handle, 1, context), object);
    return element.release();
}

HRESULT GetInterfaceMapIds(std::span<const IID> ids, ULONG* count, IID** array)
{
    if (!count || !array)
        return E_POINTER;
    *count = 0;
    *array = nullptr;
    // An empty list gives a null array and a count of 0. Otherwise the caller frees the array with
    // CoTaskMemFree.
    if (ids.empty())
        return S_OK;
    auto* block = static_cast<IID*>(CoTaskMemAlloc(ids.size() * sizeof(IID)));
    if (!block)
        return E_OUTOFMEMORY;
    std::memcpy(block, ids.data(), ids.size() * sizeof(IID));
    *array = block;
    *count = ULONG(ids.size());
    return S_OK;
}

namespace
{
// The prefixes read on this thread within the outermost ProgIdPrefixScope; none outside one.
thread_local std::vector<std::pair<CLSID, std::u16string>>* scopePrefixes = nullptr;
} // namespace

ProgIdPrefixScope::ProgIdPrefixScope() : outermost_(!scopePrefixes)
{
    // Only the outermost scope creates the cache; nested scopes share it.
    if (outermost_)
        scopePrefixes = new std::vector<std::pair<CLSID, std::u16string>>;
}

ProgIdPrefixScope::~ProgIdPrefixScope()
{
    if (outermost_) {
        // The pointer is reset to null so the next outermost scope on this thread starts empty.
        delete scopePrefixes;
        scopePrefixes = nullptr;
    }
}

HRESULT GetProgIdPrefix(REFCLSID clsid, std::u16string& prefix)
{
    // Inside a scope, each CLSID is looked up through ProgIDFromCLSID only once; the cache is
    // searched in order.
    if (scopePrefixes)
        for (const auto& [id, known] : *scopePrefixes)
            if (id == clsid) {
                prefix = known;
                return S_OK;
            }
    LPOLESTR progId = nullptr;
    if (const HRESULT hr = ProgIDFromCLSID(clsid, &progId); FAILED(hr))
        return hr;
    std::u16string text(progId ? progId : u"");
    CoTaskMemFree(progId);
    const size_t first = text.find(u'.');
    const size_t second = first == std::u16string::npos ? first : text.find(u'.', first + 1);
    // The prefix is the ProgID up to its second dot: "A.B.C.1" gives "A.B", while "A.B" or "A" is
    // kept whole.
    prefix = second == std::u16string::npos ? text : text.substr(0, second);
    // A failed lookup returns before this point, so only prefixes that were found are cached.
    if (scopePrefixes)
        scopePrefixes->emplace_back(clsid, prefix);
    return S_OK;
}

} // namespace _xml_util
