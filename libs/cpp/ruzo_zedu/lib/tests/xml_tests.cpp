// Values, objects and documents in XML: typed values written and read back through a
// document text, the version attribute against a context, element helpers, containers,
// parse errors and the allow-list of object values.
#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/ole_date.h"
#include "ruzo_zedu/lib/xml_context.h"
#include "ruzo_zedu/lib/xml_document.h"
#include "ruzo_zedu/lib/xml_values.h"

#include "com/error_info.h"
#include "com/object.h"
#include "com/runtime.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <limits>

using namespace _xml_util;

namespace
{
// A document with one root element named "Value".
struct Fixture {
    // The document owns the root element once it is attached, so the fixture only keeps the
    // pointer.
    XmlDocument document = CreateXmlDocument();
    xmlNode* root = nullptr;
    Fixture()
    {
        // Created in the document and then made its root, so text() writes out just this element:
        // an untouched fixture reads "<Value/>".
        root = CreateElement(document.get(), u"Value");
        xmlDocSetRootElement(document.get(), root);
    }
    std::u16string text() const { return DocumentXmlText(document.get()); }
};

// Runs the call and turns a thrown _com_error into its HRESULT, or S_OK when nothing is thrown;
// any other exception type passes on to the test.
HRESULT failureOf(auto&& call)
{
    try {
        call();
    } catch (const _com_error& error) {
        return error.Error();
    }
    return S_OK;
}

// Zero-filled apart from the type, so every value field a test does not set reads as zero.
VARIANT make(VARTYPE type)
{
    VARIANT v{};
    v.vt = type;
    return v;
}

// Compares only the types the round-trip test reads back. Any other type, VT_EMPTY and VT_NULL
// included, compares unequal, which is why that test checks those two by type alone.
bool same(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_I4:
        return a.lVal == b.lVal;
    case VT_R8:
        return a.dblVal == b.dblVal;
    case VT_BOOL:
        return a.boolVal == b.boolVal;
    case VT_DATE:
        return a.date == b.date;
    case VT_BSTR:
        // Strings are compared with their stored lengths, so an embedded zero character counts and
        // a null BSTR equals an empty one.
        return std::u16string_view(a.bstrVal, SysStringLen(a.bstrVal)) ==
               std::u16string_view(b.bstrVal, SysStringLen(b.bstrVal));
    default:
        return false;
    }
}

// A context whose flags and version a test sets.
class TestContext : public com::ObjectRoot, public ISerializationContext, public ISerializationContextEx
{
  public:
    // Answers queries for both context interfaces on the one object, so the code under test can go
    // from either interface to the other.
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<TestContext, ISerializationContext, ISerializationContextEx>(this, iid);
    }
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    // Every lookup succeeds with no object or with id 0, so the code under test sees an empty
    // context rather than a failure.
    HRESULT FindObject(LONG, IUnknown** object) override
    {
        *object = nullptr;
        return S_OK;
    }
    HRESULT RegisterObject(LONG, IUnknown*) override { return S_OK; }
    HRESULT GetObjectId(IUnknown*, LONG* id) override
    {
        *id = 0;
        return S_OK;
    }
// Stamps out the reserved methods listed below, each failing with E_NOTIMPL.
#define RESERVED(n)                                                                                          \
    HRESULT Reserved##n() override                                                                           \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }
    RESERVED(3);
    RESERVED(4);
    RESERVED(5);
    RESERVED(6);
    RESERVED(7);
    RESERVED(8);
    RESERVED(9);
    RESERVED(10);
    RESERVED(11);
    RESERVED(12);
    RESERVED(13);
    RESERVED(14);
    RESERVED(15);
    RESERVED(16);
    RESERVED(18);
    RESERVED(19);
#undef RESERVED
    // These flags decide, for example through XmlContextKeepsVersion, whether writing a version
    // also changes version_.
    HRESULT GetFlags(LONG* flags) override
    {
        *flags = flags_;
        return S_OK;
    }
    HRESULT GetDefaultFactory(IXmlObjectFactory** factory) override
    {
        *factory = nullptr;
        return S_OK;
    }
    HRESULT GetContentId(IUnknown*, LONG* id) override
    {
        *id = 0;
        return S_OK;
    }
    HRESULT FindObjectByContentId(LONG, IUnknown** object) override
    {
        *object = nullptr;
        return S_OK;
    }
    HRESULT GetVersion(BSTR* version) override
    {
        *version = version_.Copy();
        return S_OK;
    }
    // A null BSTR is stored as empty text. The version test reads version_ afterwards to see what
    // the writer or reader stored.
    HRESULT SetVersion(BSTR version) override
    {
        version_ = CComBSTR(std::u16string_view(version ? version : u""));
        return S_OK;
    }

    LONG flags_ = 0;
    CComBSTR version_;
};

// The context held as an interface, and its fields for the test to look at.
struct Context {
    // ref keeps the object alive; fields points into the same object and is valid only while ref
    // is held.
    CComPtr<ISerializationContext> ref;
    TestContext* fields;
    // Lets a Context be passed wherever the functions under test take an IUnknown* context.
    operator IUnknown*() const { return ref.get(); }
};
Context testContext(LONG flags, std::u16string_view version)
{
    // Made with new, and its reference is then taken by the CComPtr in the return value, so the
    // context lives exactly as long as ref.
    auto* context = new com::Object<TestContext>();
    context->flags_ = flags;
    context->version_ = CComBSTR(version);
    return {CComPtr<ISerializationContext>(context), context};
}
} // namespace

// A date that has no text (outside the years 100 to 9999, or no number) is refused when it is
// written, and the element is left as it was: written as day 0 of year 0 it could not load.
TEST(xmlValues, DatesWithoutTextAreRefusedWhenWritten)
{
    // Values below and above the range, one far outside it, and NaN. Each must fail with
    // DISP_E_OVERFLOW.
    for (const DATE date : {-657435.0, 2958466.0, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
        VARIANT value = make(VT_DATE);
        value.date = date;
        Fixture f;
        // Taken before the write, so the check below also catches a partial write, such as an
        // attribute added before the failure.
        const std::u16string before = f.text();
        EXPECT_EQ(failureOf([&] { WriteTypedValue(f.root, value, nullptr); }), DISP_E_OVERFLOW) << date;
        EXPECT_EQ(f.text(), before) << date;
    }
}

TEST(xmlValues, TypedValuesRoundTripThroughTheDocumentText)
{
    VARIANT date = make(VT_DATE);
    // Fields are year, month, day of week, day, hour, minute, second, ms: 7 May 2003 at 9:03:00.
    // It is written unpadded as "2003-5-7T9:3:0.0".
    SYSTEMTIME t{2003, 5, 0, 7, 9, 3, 0, 0};
    ASSERT_TRUE(SystemTimeToVariantTime(&t, &date.date));
    VARIANT ui1 = make(VT_UI1);
    ui1.bVal = 200;
    VARIANT r4 = make(VT_R4);
    r4.fltVal = 1.5f;
    VARIANT yes = make(VT_BOOL);
    yes.boolVal = VARIANT_TRUE;
    // readType is the type reading the text yields, which is not always the written type: a byte
    // comes back as VT_I4 and a single as VT_R8.
    struct Case {
        CComVariant value;
        const char16_t* written;
        VARTYPE readType;
    } cases[] = {
        {CComVariant(LONG(42)), u"<Value VariantType=\"Integer\">42</Value>", VT_I4},
        {ui1, u"<Value VariantType=\"Integer\">200</Value>", VT_I4},
        {r4, u"<Value VariantType=\"Double\">1.5</Value>", VT_R8},
        {CComVariant(u"a<b"), u"<Value VariantType=\"String\">a&lt;b</Value>", VT_BSTR},
        {CComVariant(u""), u"<Value VariantType=\"String\"/>", VT_BSTR},
        {make(VT_EMPTY), u"<Value VariantType=\"Nothing\"/>", VT_EMPTY},
        {make(VT_NULL), u"<Value VariantType=\"Null\"/>", VT_NULL},
        {yes, u"<Value VariantType=\"Boolean\">-1</Value>", VT_BOOL},
        {date, u"<Value xsi:type=\"dateTime\">2003-5-7T9:3:0.0</Value>", VT_DATE},
    };
    for (const Case& c : cases) {
        Fixture f;
        WriteTypedValue(f.root, c.value, nullptr);
        EXPECT_EQ(f.text(), c.written);
        // Read back from the parsed text (the prefix needs its declaration there).
        std::u16string text = f.text();
        // "<Value" is 6 characters, so the namespace declaration goes right after the element name
        // and before its attributes.
        text.insert(6, u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
        XmlDocument parsed = ParseXmlText(text);
        CComVariant read;
        ReadTypedValue(xmlDocGetRootElement(parsed.get()), &read, nullptr, nullptr);
        EXPECT_EQ(read.vt, c.readType) << com::ToUtf8(c.written);
        CComVariant expected;
        // Empty and null hold no value to compare. For the other cases the expected value is the
        // original converted to the type read, so the byte 200 compares equal to VT_I4 200.
        if (c.readType != VT_EMPTY && c.readType != VT_NULL) {
            ASSERT_EQ(VariantChangeType(&expected, &c.value, 0, c.readType), S_OK);
            EXPECT_TRUE(same(read, expected)) << com::ToUtf8(c.written);
        }
    }
}

TEST(xmlValues, RefusedTypesAndTypeNames)
{
    VARIANT i8 = make(VT_I8);
    i8.llVal = 1;
    VARIANT error = make(VT_ERROR);
    // Writing a 64-bit integer or an error code must fail before the element is touched.
    for (const VARIANT& refused : {i8, error}) {
        Fixture f;
        EXPECT_TRUE(FAILED(failureOf([&] { WriteTypedValue(f.root, refused, nullptr); })));
        EXPECT_EQ(f.text(), u"<Value/>") << "the element is left as it was";
    }
    // Type names match without regard to case, an unknown name fails with E_UNEXPECTED, and digits
    // that do not parse fail with DISP_E_TYPEMISMATCH. VariantType wins over xsi:type, and an
    // element with neither attribute reads as VT_NULL.
    struct Read {
        const char16_t* xml;
        HRESULT failure;
        VARTYPE type;
    } reads[] = {
        {u"<Value VariantType=\"integer\">7</Value>", S_OK, VT_I4},
        {u"<Value VariantType=\"Single\">7</Value>", E_UNEXPECTED, VT_EMPTY},
        {u"<Value VariantType=\"Integer\">seven</Value>", DISP_E_TYPEMISMATCH, VT_EMPTY},
        {u"<Value VariantType=\"Integer\"/>", S_OK, VT_I4},
        {u"<Value xmlns:xsi=\"x\" VariantType=\"String\" xsi:type=\"dateTime\">7</Value>", S_OK, VT_BSTR},
        {u"<Value>7</Value>", S_OK, VT_NULL},
    };
    for (const Read& r : reads) {
        XmlDocument parsed = ParseXmlText(r.xml);
        CComVariant read;
        EXPECT_EQ(
            failureOf([&] { ReadTypedValue(xmlDocGetRootElement(parsed.get()), &read, nullptr, nullptr); }),
            r.failure)
            << com::ToUtf8(r.xml);
        // A failed read leaves the output as it was, VT_EMPTY, rather than half set.
        EXPECT_EQ(read.vt, r.type) << com::ToUtf8(r.xml);
    }
}

TEST(xmlValues, VersionAttributeFollowsTheContext)
{
    // With XmlContextKeepsVersion, a version equal to the context's is not written, and the
    // context keeps its own version unless that is empty. Without the flag, the context takes
    // every written version.
    struct Case {
        LONG flags;
        const char16_t* contextVersion;
        const char16_t* version;
        const char16_t* written;
        const char16_t* contextAfter;
    } cases[] = {
        {XmlContextKeepsVersion, u"2", u"2", u"<Value/>", u"2"},
        {XmlContextKeepsVersion, u"2", u"3", u"<Value version=\"3\"/>", u"2"},
        {0, u"2", u"3", u"<Value version=\"3\"/>", u"3"},
        {XmlContextKeepsVersion, u"", u"3", u"<Value version=\"3\"/>", u"3"},
    };
    for (const Case& c : cases) {
        Fixture f;
        Context context = testContext(c.flags, c.contextVersion);
        WriteVersionAttribute(f.root, context, c.version);
        EXPECT_EQ(f.text(), c.written);
        EXPECT_EQ(context.fields->version_.view(), c.contextAfter);
    }
    // No context and an empty version write nothing; a null element fails with E_INVALIDARG.
    Fixture none;
    WriteVersionAttribute(none.root, nullptr, u"");
    EXPECT_EQ(none.text(), u"<Value/>");
    EXPECT_EQ(failureOf([] { WriteVersionAttribute(nullptr, nullptr, u"1"); }), E_INVALIDARG);

    // Reading: the element's own version, else the context's, else "1" kept by the context.
    XmlDocument bare = ParseXmlText(u"<Value/>");
    // With neither an attribute nor a context there is no version at all.
    EXPECT_EQ(ReadVersionAttribute(xmlDocGetRootElement(bare.get()), nullptr), std::nullopt);
    Context empty = testContext(0, u"");
    EXPECT_EQ(ReadVersionAttribute(xmlDocGetRootElement(bare.get()), empty), u"1");
    EXPECT_EQ(empty.fields->version_.view(), u"1");
    XmlDocument versioned = ParseXmlText(u"<Value version=\"4\"/>");
    Context kept = testContext(0, u"2");
    // The element's own "4" wins over the context's "2".
    EXPECT_EQ(ReadVersionAttribute(xmlDocGetRootElement(versioned.get()), kept), u"4");
}

TEST(xmlValues, ObjectValuesAreMadeOnlyFromAllowedClasses)
{
    XmlDocument parsed =
        ParseXmlText(u"<Value xmlns:xsi=\"x\" VariantType=\"Object\" xsi:type=\"Shell.Application\"/>");
    CComVariant read;
    HRESULT hr =
        failureOf([&] { ReadTypedValue(xmlDocGetRootElement(parsed.get()), &read, nullptr, nullptr); });
    // A class named in xsi:type but not on the allow-list is refused with this code, and the
    // output stays VT_EMPTY.
    EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(read.vt, VT_EMPTY);
    // Without a type there is nothing to make.
    XmlDocument untyped = ParseXmlText(u"<Value VariantType=\"Object\"/>");
    // Called without failureOf: the untyped object element must read without throwing.
    ReadTypedValue(xmlDocGetRootElement(untyped.get()), &read, nullptr, nullptr);
    EXPECT_EQ(read.vt, VT_EMPTY);
}

TEST(xmlDocuments, ParseErrorsCarryLineAndColumn)
{
    // Initialized for the length of this test and released at its end. Any non-negative result
    // passes, S_FALSE for an already initialized thread included.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED) >= 0, true);
    struct Case {
        const char16_t* xml;
        // The start of the description, "(line, ", with the column left open.
        const char16_t* position;
    } cases[] = {
        {u"<a>\n  <b></a>", u"(2, "},
        {u"<a", u"(1, "},
        {u"", u"(1, "},
    };
    for (const Case& c : cases) {
        try {
            ParseXmlText(c.xml);
            ADD_FAILURE() << "parsed: " << com::ToUtf8(c.xml);
        } catch (const _com_error& error) {
            // Clearing the low 12 bits puts any code in the block starting at XML_E_PARSE_BASE
            // equal to the base.
            EXPECT_EQ(HRESULT(error.Error() & 0xFFFFF000), XML_E_PARSE_BASE);
            EXPECT_EQ(error.Source(), u"msxmldom");
            // An rfind at position 0 that returns 0 is a starts-with test.
            EXPECT_EQ(error.Description().rfind(c.position, 0), 0u) << com::ToUtf8(error.Description());
            EXPECT_NE(error.Description().find(u"): "), std::u16string::npos);
        }
    }
    // The first error is reported, at the column after the wrong end tag.
    try {
        ParseXmlText(u"<a>\n  <b></a>");
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Description(), u"(2, 10): Opening and ending tag mismatch: b line 2 and a");
    }
    CoUninitialize();
}

TEST(xmlDocuments, ChildElementsAndContainers)
{
    XmlDocument parsed = ParseXmlText(u"<Root><Count>12</Count><Bad>x</Bad><List><item>no</item><Item>1</"
                                      u"Item><!-- c --><Item>2</Item></List></Root>");
    xmlNode* root = xmlDocGetRootElement(parsed.get());
    EXPECT_EQ(ReadChildLong(root, u"Count"), 12);
    // A missing child reads as 0 without failing, while text that is not a number fails.
    EXPECT_EQ(ReadChildLong(root, u"Missing"), 0);
    EXPECT_EQ(failureOf([&] { ReadChildLong(root, u"Bad"); }), DISP_E_TYPEMISMATCH);
    CComBSTR text(u"old");
    // A missing child empties the output rather than leaving "old" in it.
    ReadChildText(root, u"Missing", text);
    EXPECT_EQ(text.view(), u"");

    // Records item texts in order; ReadContainer and WriteContainer drive it through these four
    // overrides.
    struct Items : CXmlSerializableContainer {
        std::vector<std::u16string> items;
        LONG Count() override { return LONG(items.size()); }
        void Clear() override { items.clear(); }
        void LoadItem(xmlNode* item, IUnknown*) override
        {
            items.emplace_back(ReadElementText(item).bstrVal);
        }
        void SaveItem(xmlNode* item, IUnknown*, LONG index) override
        {
            WriteElementText(item, CComVariant(std::u16string_view(items[size_t(index)])));
        }
    } items;
    // The stale entry must be gone after the read, which shows the container is cleared first. The
    // comment node and the lowercase "item" must be skipped.
    items.items = {u"stale"};
    ReadContainer(root, u"List", u"Item", items, nullptr);
    EXPECT_EQ(items.items, (std::vector<std::u16string>{u"1", u"2"})) << "tags differing in case are skipped";
    // Clears the items even though there is no such container element.
    ReadContainer(root, u"Nowhere", u"Item", items, nullptr);
    EXPECT_TRUE(items.items.empty());

    items.items = {u"a", u"b"};
    Fixture f;
    WriteContainer(f.root, u"List", u"Item", items, nullptr);
    // An empty container name writes the items directly under the element.
    WriteContainer(f.root, u"", u"Direct", items, nullptr);
    EXPECT_EQ(
        f.text(),
        u"<Value><List><Item>a</Item><Item>b</Item></List><Direct>a</Direct><Direct>b</Direct></Value>");
}

TEST(xmlDocuments, EmptyTextsAreLeftOutOnlyWhenTheContextAsks)
{
    CComPtr<IUnknown> builtin;
    // Only the built-in context asks for empty texts to be left out. A null text, or an empty text
    // through the test context with flags 0, still gives an empty element.
    ASSERT_EQ(CreateBuiltinSerializationContext(ISerializationContext::iid, builtin.out()), S_OK);
    Context keeping = testContext(0, u"");
    Fixture f;
    WriteChildText(f.root, u"Kept", nullptr, nullptr);
    WriteChildText(f.root, u"KeptToo", CComBSTR(u""), keeping);
    WriteChildText(f.root, u"Omitted", CComBSTR(u""), builtin);
    WriteChildText(f.root, u"Written", CComBSTR(u"x"), builtin);
    EXPECT_EQ(f.text(), u"<Value><Kept/><KeptToo/><Written>x</Written></Value>");
}
