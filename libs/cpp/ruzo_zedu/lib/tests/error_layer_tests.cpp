// The error layer on plain error information (no extended error object registered).
#include "ruzo_zedu/lib/error_layer.h"
#include "three_calls_deep.h"

#include "com/error_info.h"
#include "forms/testing.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

using namespace three_calls_deep;

// Copies the description out through a CComBSTR, which frees the BSTR when the helper returns.
std::u16string description(IErrorInfo* info)
{
    CComBSTR text;
    info->GetDescription(&text);
    return std::u16string(text.view());
}

// Does the same as description, for the source the error layer recorded.
std::u16string source(IErrorInfo* info)
{
    CComBSTR text;
    info->GetSource(&text);
    return std::u16string(text.view());
}

} // namespace

// outermost() fails three calls down, and the thread's error object afterwards is expected to
// carry the innermost call's result and text.
TEST(ruzoErrorLayer, FailureThreeCallsDeepKeepsTheInnermostResultAndText)
{
    EXPECT_EQ(outermost(), E_ACCESSDENIED);
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    EXPECT_EQ(description(info), u"the file is locked");
    EXPECT_EQ(source(info), u"ruzo_zedu_tests") << "the module's file name is the source";
}

// Each lambda throws a different kind of exception between the guard macros, and the guard has to
// turn each one into a returned HRESULT.
TEST(ruzoErrorLayer, GuardLetsNoExceptionThrough)
{
    auto standard = []() -> HRESULT {
        SA_GUARD_BEGIN
        throw std::runtime_error("container");
        SA_GUARD_END
    };
    auto other = []() -> HRESULT {
        SA_GUARD_BEGIN
        throw 42;
        SA_GUARD_END
    };
    auto raised = []() -> HRESULT {
        SA_GUARD_BEGIN
        ThrowError(1024, E_INVALIDARG, nullptr, SA_SOURCE_FILE, __LINE__);
        SA_GUARD_END
    };
    // A std::exception is expected to map to E_OUTOFMEMORY and any other thrown value to
    // E_UNEXPECTED, while an error raised through ThrowError keeps its own result.
    EXPECT_EQ(standard(), E_OUTOFMEMORY);
    EXPECT_EQ(other(), E_UNEXPECTED);
    EXPECT_EQ(raised(), E_INVALIDARG);
    // Only the last guard's error object is on the thread now. ThrowError was given no text, so
    // its description is the system message for E_INVALIDARG.
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    EXPECT_EQ(description(info), u"The parameter is incorrect.");
}

TEST(ruzoErrorLayer, SuccessCarriesNoErrorInfo)
{
    // A failure is recorded first, so the thread holds error information that a success must leave
    // in place.
    ReturnError(1024, E_FAIL, u"left over", nullptr, 0, nullptr);
    const _com_error success = MakeComError(S_FALSE, GUID_NULL, nullptr);
    // S_FALSE is a success, so the _com_error is built without any error object.
    EXPECT_EQ(success.ErrorInfo(), nullptr);
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, &info), S_OK) << "the thread's error information is left alone";
}

TEST(ruzoErrorLayer, MessagesForResultsWithoutText)
{
    const struct {
        HRESULT hr;
        std::u16string message;
    } cases[] = {
        {E_FAIL, u"Unspecified error"},
        {MakeHResult(0x80040205u), u"IDispatch error #5"},
        {MakeHResult(0x80040201u), u"IDispatch error #1"},
        {MakeHResult(0x80001234u), u"Unknown error 0x80001234"},
    };
    // _com_error::ErrorMessage is expected to give a text for every result, falling back to a
    // generic text with the hex code when no message is known.
    for (const auto& c : cases)
        EXPECT_EQ(_com_error(c.hr).ErrorMessage(), c.message);
    // GetSystemErrorMessage hands back a BSTR that the caller frees, hence the SysFreeString
    // below.
    BSTR text = GetSystemErrorMessage(1024, MakeHResult(0x80001234u));
    EXPECT_EQ(std::u16string(text), u"Unknown error 0x80001234");
    SysFreeString(text);
}

TEST(ruzoErrorLayer, ThrowIfFailedDescribesTheContext)
{
    // S_FALSE is a success, so nothing is thrown and the context text goes unused.
    EXPECT_NO_THROW(ThrowIfFailed(SA_SOURCE_FILE, __LINE__, S_FALSE, u"nothing"));
    try {
        ThrowIfFailed(SA_SOURCE_FILE, __LINE__, E_FAIL, u"opening the settings");
        FAIL() << "no throw";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_FAIL);
        // The context is appended to the result's system text after a dash.
        EXPECT_EQ(error.Description(), u"Unspecified error - opening the settings");
    }
}

TEST(ruzoErrorLayer, MissingResourceStringGivesUnknownError)
{
    // Id 4711 finds no string, so the description falls back to the fixed text while the given
    // result is still returned.
    EXPECT_EQ(ReturnErrorFromResource(1024, E_FAIL, 4711, SA_SOURCE_FILE, __LINE__), E_FAIL);
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    EXPECT_EQ(description(info), u"Unknown Error");
    // With id 0 the description is the system text of the result itself, here E_POINTER.
    EXPECT_EQ(ReturnErrorFromResource(1024, E_POINTER, 0, SA_SOURCE_FILE, __LINE__), E_POINTER);
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    EXPECT_EQ(description(info), u"Invalid pointer");
    // The throwing variant gives the same descriptions for both ids, carried in the thrown
    // _com_error.
    for (const auto& [id, text] : {std::pair{4711u, u"Unknown Error"}, std::pair{0u, u"Invalid pointer"}}) {
        try {
            ThrowErrorFromResource(1024, E_POINTER, id, SA_SOURCE_FILE, __LINE__);
        } catch (const _com_error& error) {
            EXPECT_EQ(error.Error(), E_POINTER);
            EXPECT_EQ(error.Description(), text);
        }
    }
}

TEST(ruzoErrorLayer, DisplayTextAndMessageBox)
{
    // Called only to leave the three-calls-deep error object on the thread for MakeComError to
    // pick up.
    outermost();
    const _com_error error = MakeComError(E_ACCESSDENIED, GUID_NULL, nullptr);
    EXPECT_EQ(FormatErrorChainText(error, 0), u"the file is locked");
    // SA_ERRORTEXT_HRESULT puts the result in hex on a line before the text, and adding
    // SA_ERRORTEXT_SOURCE prefixes that line with the source and a colon.
    EXPECT_EQ(FormatErrorChainText(error, SA_ERRORTEXT_HRESULT), u"0x80070005\nthe file is locked");
    EXPECT_EQ(FormatErrorChainText(error, SA_ERRORTEXT_HRESULT | SA_ERRORTEXT_SOURCE),
              u"ruzo_zedu_tests: 0x80070005\nthe file is locked");
    EXPECT_EQ(FormatErrorChainText(_com_error(E_FAIL), 0), u"Unspecified error");

    // ScriptedMessageBoxes records the boxes instead of showing them, for as long as it lives.
    forms::testing::ScriptedMessageBoxes boxes;
    ShowErrorMessageBox(nullptr, u"Settings", error);
    ShowErrorMessageBox(nullptr, u"Settings", _com_error(MakeHResult(0x80041002u)));
    // Only one box is recorded, so the second error is expected to show none.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].prompt, QStringLiteral("the file is locked"));
    EXPECT_EQ(boxes.Shown()[0].style, 0x10);
    EXPECT_EQ(boxes.Shown()[0].title, QStringLiteral("Settings"));
}

TEST(ruzoErrorLayer, ModuleFileTitleIsCutToItsBuffer)
{
    // A buffer of 260 holds the whole title. A buffer of 5 keeps four characters and the
    // terminator, which cuts the title to "ruzo".
    OLECHAR title[260];
    GetModuleFileTitle(title, 260);
    EXPECT_EQ(std::u16string(title), u"ruzo_zedu_tests");
    OLECHAR tiny[5];
    GetModuleFileTitle(tiny, 5);
    EXPECT_EQ(std::u16string(tiny), u"ruzo");
}
