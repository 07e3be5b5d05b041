// The property bag: reading with and without a wanted type, overwriting, and the XML file
// keeping names, order and types, with the files it refuses.
#include "ruzo_zedu/lib/property_bag.h"

#include "userfile/tests/user_file_property.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace propertybag;

CComPtr<IPropertyBag> Bag()
{
    CComPtr<IPropertyBag> bag;
    // EXPECT_EQ records a failure without stopping the test, so a caller can get back a null bag.
    EXPECT_EQ(CreatePropertyBag(&bag), S_OK);
    return bag;
}

// The value is taken as a CComVariant, so each call converts a plain C++ value and clears it
// afterwards.
HRESULT Write(IPropertyBag* bag, const char16_t* name, CComVariant value)
{
    return bag->Write(name, &value);
}

TEST(propertyBag, ReadsAsStoredOrAsTheWantedType)
{
    const auto bag = Bag();
    ASSERT_EQ(Write(bag, u"ShowOption", LONG(2)), S_OK);
    ASSERT_EQ(Write(bag, u"T1.pos", u"10,20,130,190"), S_OK);
    ASSERT_EQ(Write(bag, u"ShowOption", LONG(1)), S_OK) << "written again: replaced";
    // VT_EMPTY asks for the stored type, and any other type asks for a conversion; a failed
    // conversion leaves the value empty. Names match case-sensitively, so t1.pos is not found.
    const struct {
        const char16_t* name;
        VARTYPE wanted;
        HRESULT result;
        VARTYPE type;
    } cases[] = {
        {u"ShowOption", VT_EMPTY, S_OK, VT_I4},        {u"ShowOption", VT_BSTR, S_OK, VT_BSTR},
        {u"T1.pos", VT_EMPTY, S_OK, VT_BSTR},          {u"T1.pos", VT_I4, DISP_E_TYPEMISMATCH, VT_EMPTY},
        {u"t1.pos", VT_EMPTY, E_INVALIDARG, VT_EMPTY}, {u"T2.pos", VT_EMPTY, E_INVALIDARG, VT_EMPTY},
    };
    for (const auto& c : cases) {
        CComVariant value;
        // Setting vt on the empty variant is how the wanted type is passed in to Read.
        value.vt = c.wanted;
        EXPECT_EQ(bag->Read(c.name, &value, nullptr), c.result);
        EXPECT_EQ(value.vt, c.type);
    }
    // There are two names, because the second ShowOption write replaced the first.
    EXPECT_EQ(PropertyBagValues(bag).size(), 2u);
}

TEST(propertyBag, FileKeepsNamesOrderAndTypes)
{
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("layout.xml").toStdString();
    const auto bag = Bag();
    Write(bag, u"ShowOption", LONG(2));
    Write(bag, u"a.b.pos", u"10,20,130,190");
    Write(bag, u"Empty", u"");
    Write(bag, u"Flag", true);
    Write(bag, u"Ratio", 0.5);
    // A name and a value holding XML's special characters and a line break, expected to survive
    // the escaping.
    Write(bag, u"Name <&> \"quoted\"", u"line\nnext");
    ASSERT_EQ(SavePropertyBagFile(bag, file), S_OK);
    CComPtr<IPropertyBag> loaded;
    ASSERT_EQ(LoadPropertyBagFile(file, &loaded), S_OK);
    const auto before = PropertyBagValues(bag), after = PropertyBagValues(loaded);
    ASSERT_EQ(after.size(), before.size());
    // The values are compared by position, so the file is expected to keep the order in which the
    // names were first written.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        EXPECT_EQ(after[i].second.vt, before[i].second.vt);
        // After the vt check, the values are compared as text, because the rows hold different
        // types.
        CComVariant a = after[i].second, b = before[i].second;
        ASSERT_EQ(a.ChangeType(VT_BSTR), S_OK);
        ASSERT_EQ(b.ChangeType(VT_BSTR), S_OK);
        EXPECT_EQ(std::u16string(a.bstrVal), std::u16string(b.bstrVal)) << i;
    }
}

TEST(propertyBag, FilesThatAreRefused)
{
    QTemporaryDir folder;
    const auto path = [&](const char* name) {
        return std::filesystem::path(folder.filePath(name).toStdString());
    };
    const struct {
        const char* name;
        const char* text; // null: no file
        HRESULT result;
    } cases[] = {
        {"missing.xml", nullptr, STG_E_FILENOTFOUND},
        {"other.xml", "<Other/>", E_INVALIDARG},
        {"broken.xml", "<PropertyBag><Property", HRESULT(0)},
        {"untyped.xml", "<PropertyBag><Property name=\"a\">1</Property></PropertyBag>", E_INVALIDARG},
        {"object.xml", "<PropertyBag><Property name=\"a\" type=\"13\">1</Property></PropertyBag>",
         DISP_E_TYPEMISMATCH},
        {"notanumber.xml", "<PropertyBag><Property name=\"a\" type=\"3\">x</Property></PropertyBag>",
         DISP_E_TYPEMISMATCH},
    };
    // A case with no text writes no file, which gives the missing-file case.
    for (const auto& c : cases) {
        if (c.text)
            std::ofstream(path(c.name)) << c.text;
        CComPtr<IPropertyBag> loaded;
        const HRESULT hr = LoadPropertyBagFile(path(c.name), &loaded);
        // A result of 0 stands for a parse error whose exact code is not fixed, so any failure
        // passes.
        if (c.result)
            EXPECT_EQ(hr, c.result) << c.name;
        else
            EXPECT_TRUE(FAILED(hr)) << c.name << " fails as a parse error";
        // Every refused file leaves the out pointer null.
        EXPECT_EQ(loaded.get(), nullptr) << c.name;
    }

    // An object cannot be written, and the old file stays.
    const auto bag = Bag();
    Write(bag, u"a", LONG(1));
    ASSERT_EQ(SavePropertyBagFile(bag, path("kept.xml")), S_OK);
    // A null VT_UNKNOWN value, which the save refuses with a type mismatch.
    CComVariant object(static_cast<IDispatch*>(nullptr));
    object.vt = VT_UNKNOWN;
    bag->Write(u"object", &object);
    // The failed save leaves kept.xml as the first save wrote it, holding one value.
    EXPECT_EQ(SavePropertyBagFile(bag, path("kept.xml")), DISP_E_TYPEMISMATCH);
    CComPtr<IPropertyBag> kept;
    ASSERT_EQ(LoadPropertyBagFile(path("kept.xml"), &kept), S_OK);
    EXPECT_EQ(PropertyBagValues(kept).size(), 1u);
    // Saving into a folder that does not exist fails, and no file with .new appended to that name
    // is left.
    EXPECT_TRUE(FAILED(SavePropertyBagFile(kept, path("no/such/folder.xml"))));
    EXPECT_FALSE(std::filesystem::exists(path("no/such/folder.xml.new")));
}

// Settings written over a file of the user's: the old file whole or the new one whole, with
// its mode and group.
TEST(propertyBag, AFileIsReplacedWholeOrNotAtAll)
{
    QTemporaryDir folder;
    const std::filesystem::path scratch = folder.path().toStdString();
    int made = 0;
    // HoldsWholeOrOld is given a maker that returns, for each content, a save action and the bytes
    // that save writes; 8 is passed as its last argument.
    EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
        scratch,
        [&](const std::string& content) -> userfile::testing::Prepared {
            // The content is hex-encoded into the value so every byte survives as text: byte 0x4a
            // gives "4a", high nibble first.
            std::u16string hex;
            for (const unsigned char c : content) {
                hex += u"0123456789abcdef"[c >> 4];
                hex += u"0123456789abcdef"[c & 15];
            }
            const auto bag = Bag();
            Write(bag, u"content", hex.c_str());
            // What the bag's file holds, written once where nothing else is.
            const std::filesystem::path sample = scratch / ("sample" + std::to_string(++made) + ".xml");
            EXPECT_EQ(SavePropertyBagFile(bag, sample), S_OK);
            std::ostringstream written;
            written << std::ifstream(sample, std::ios::binary).rdbuf();
            // The lambda holds the bag by CComPtr, which keeps it alive after the maker returns.
            return {[bag](const std::filesystem::path& target) {
                        return SavePropertyBagFile(bag, target) == S_OK;
                    },
                    written.str()};
        },
        8));
}

// Settings that do not fit on the disk fail as a full medium, not as an unrelated system error
// that happens to bear the C library's number for it.
TEST(propertyBag, AFullDiskFailsAsAFullMedium)
{
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("layout.xml").toStdString();
    const auto bag = Bag();
    Write(bag, u"T1.pos", std::u16string(4096, u'x').c_str());
    // The save runs in a child process, so the file-size limit and the ignored signal apply only
    // to it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 64 bytes is far below the 4096-character value, so the save cannot fit.
        const rlimit small{64, 64};
        // Exit code 9 marks a failed setrlimit, which fails the parent's check for 0.
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(9);
        const HRESULT hr = SavePropertyBagFile(bag, file);
        std::fprintf(stderr, "SavePropertyBagFile on a full disk: 0x%08x\n", unsigned(hr));
        // A full medium, as the platform's streams say it (STG_E_MEDIUMFULL), or the system's
        // own "disk full" (HRESULT_FROM_WIN32(ERROR_DISK_FULL)).
        ::_exit(hr == HRESULT(0x80030070) || hr == HRESULT(0x80070070) ? 0 : hr == S_OK ? 1 : 2);
    }
    int status = 0;
    // The parent waits for the child and expects exit 0, a full medium. Exit 1 means the save
    // succeeded, and exit 2 means some other failure.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The failed save leaves no file at the target name.
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace

// Every type the file takes comes back from it: a number of each width at its limits, money,
// a decimal and a date, as the same value of the same type.
TEST(propertyBagHostile, EveryTypeTheFileTakesComesBack)
{
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("types.xml").toStdString();
    // of builds a variant of the given type and lets the lambda set its raw field, for types that
    // CComVariant has no constructor for.
    const auto of = [](VARTYPE type, auto set) {
        CComVariant v;
        v.vt = type;
        set(static_cast<VARIANT&>(v));
        return v;
    };
    const struct {
        const char16_t* name;
        CComVariant value;
    } cases[] = {
        {u"I8", of(VT_I8, [](VARIANT& v) { v.llVal = -9223372036854775807LL - 1; })},
        {u"UI8", of(VT_UI8, [](VARIANT& v) { v.ullVal = 18446744073709551615ULL; })},
        {u"R8", CComVariant(0.1 + 0.2)},
        {u"R4", of(VT_R4, [](VARIANT& v) { v.fltVal = 0x1p-149f; })},
        {u"CY", of(VT_CY, [](VARIANT& v) { v.cyVal.int64 = -9223372036854775807LL - 1; })},
        {u"DECIMAL", of(VT_DECIMAL,
                        [](VARIANT& v) {
                            // A decimal of 1.5, stored as 15 with one digit after the point.
                            DECIMAL d{};
                            d.Lo64 = 15;
                            d.scale = 1;
                            // A DECIMAL overlays the whole VARIANT, including vt, so it is copied
                            // over the variant and vt is set again afterwards.
                            std::memcpy(&v, &d, sizeof d);
                            v.vt = VT_DECIMAL;
                        })},
        {u"DATE", of(VT_DATE, [](VARIANT& v) { v.date = 45000.25; })},
    };
    // Each type gets its own bag, and the same file is overwritten each time.
    for (const auto& c : cases) {
        const auto bag = Bag();
        ASSERT_EQ(Write(bag, c.name, c.value), S_OK);
        ASSERT_EQ(SavePropertyBagFile(bag, file), S_OK);
        CComPtr<IPropertyBag> loaded;
        const HRESULT hr = LoadPropertyBagFile(file, &loaded);
        EXPECT_EQ(hr, S_OK) << "the file with a " << c.value.vt << " does not load";
        // A load failure is reported and that case is skipped, so the other types still run.
        if (hr != S_OK)
            continue;
        CComVariant back;
        ASSERT_EQ(loaded->Read(c.name, &back, nullptr), S_OK);
        EXPECT_EQ(back.vt, c.value.vt);
        // A decimal is compared byte by byte past its first two bytes, which share their place
        // with vt. Other types compare the 64-bit field of the value union.
        if (c.value.vt == VT_DECIMAL)
            EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&static_cast<VARIANT&>(back)) + 2,
                                  reinterpret_cast<const char*>(&static_cast<const VARIANT&>(c.value)) + 2,
                                  sizeof(DECIMAL) - 2),
                      0);
        else
            EXPECT_EQ(back.llVal, c.value.llVal)
                << "type " << c.value.vt << ": " << back.dblVal << " for " << c.value.dblVal;
    }
}
