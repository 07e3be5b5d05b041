// Booleans in a locale form: the library's words for true and false, taken from the
// resource module of the user's language, written and read back.
#include "ruzo_zedu/lib/res_module.h"
#include "ruzo_zedu/lib/variantutil.h"

#include "com/library.h"
#include "com/ptr.h"

#include <gtest/gtest.h>

TEST(variantText, BooleansInTheLocaleFormUseTheLanguageWords)
{
    // words.so holds the English words, words_RES_ITA.so beside it the Italian ones.
    HINSTANCE words = com::LoadModule(std::string(WORD_MODULES) + "/words.so");
    ASSERT_NE(words, nullptr);
    // Only the English module is given here. The Init call at the end resets the manager, so later
    // tests do not see these modules.
    _res_util::ResourceManager().Init(words, nullptr);
    constexpr LCID enUS = 0x0409, itIT = 0x0410;
    struct Case {
        LCID locale;
        bool value;
        const char16_t* text;
    } cases[] = {{enUS, true, u"True"},   {enUS, false, u"False"}, {itIT, true, u"Vero"},
                 {itIT, false, u"Falso"}, {0, true, u"1"},         {0, false, u"0"}};
    // Each value is written as text in its locale and then read back. Locale 0 is expected to use
    // the digits 1 and 0 rather than words.
    for (const Case& c : cases) {
        VARIANT value{};
        value.vt = VT_BOOL;
        value.boolVal = c.value ? VARIANT_TRUE : VARIANT_FALSE;
        CComBSTR text;
        ASSERT_EQ(VariantToBSTR(&value, &text, c.locale, 0), S_OK);
        EXPECT_EQ(text.view(), c.text) << c.locale;
        VARIANT read{};
        ASSERT_EQ(XmlTextToVariant(VT_BOOL, text, &read, c.locale), S_OK) << com::ToUtf8(c.text);
        EXPECT_EQ(read.boolVal, value.boolVal) << com::ToUtf8(c.text);
    }
    struct Read {
        LCID locale;
        const char16_t* text;
        HRESULT hr;
        VARIANT_BOOL value;
    } reads[] = {{itIT, u"vero", S_OK, VARIANT_TRUE},
                 {itIT, u"FALSO", S_OK, VARIANT_FALSE},
                 {itIT, u"True", DISP_E_TYPEMISMATCH, 0},
                 {enUS, u"Vero", DISP_E_TYPEMISMATCH, 0}};
    // Reading ignores case within the locale's own words, while the other language's word is a
    // type mismatch.
    for (const Read& r : reads) {
        VARIANT read{};
        EXPECT_EQ(XmlTextToVariant(VT_BOOL, r.text, &read, r.locale), r.hr) << com::ToUtf8(r.text);
        if (r.hr == S_OK)
            EXPECT_EQ(read.boolVal, r.value) << com::ToUtf8(r.text);
    }
    // Undoes the Init above. A failed ASSERT earlier in the test skips this line.
    _res_util::ResourceManager().Init(nullptr, nullptr);
}
