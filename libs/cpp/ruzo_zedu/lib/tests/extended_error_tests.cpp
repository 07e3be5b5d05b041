// The error layer with an extended error object registered: every throw site adds a
// level with its source file and line, chained to the level below.
#include "ruzo_zedu/lib/error_layer.h"
#include "three_calls_deep.h"

#include "com/error_info.h"
#include "com/object.h"
#include "com/runtime.h"
#include "com/tests/counted_client.h"

#include <gtest/gtest.h>

namespace
{

// A stand-in for the report product's extended error object.
class ExtendedError : public com::ObjectRoot,
                      public ISExtendedErrorInfo,
                      public IErrorInfo,
                      public ICreateErrorInfo
{
  public:
    // Answers ISExtendedErrorInfo, IDispatch (reached through ISExtendedErrorInfo), IErrorInfo and
    // ICreateErrorInfo from one object, so a single level can be read through both the plain and
    // the extended view.
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<ExtendedError, ISExtendedErrorInfo, com::Via<IDispatch, ISExtendedErrorInfo>,
                           IErrorInfo, ICreateErrorInfo>(this, iid);
    }
    // IDispatch is not used by the error layer.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // The properties are plain fields: each put stores a value and each get hands it back, so a
    // level keeps what the throw site set.
    HRESULT get_HRESULT(HRESULT* value) override { return *value = hr_, S_OK; }
    HRESULT put_HRESULT(HRESULT value) override { return hr_ = value, S_OK; }
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    // The BSTR getters return a fresh copy, which the caller frees.
    HRESULT get_Source(BSTR* value) override { return *value = source_.Copy(), S_OK; }
    HRESULT put_Source(BSTR value) override { return source_ = CComBSTR(value), S_OK; }
    HRESULT get_Description(BSTR* value) override { return *value = description_.Copy(), S_OK; }
    HRESULT put_Description(BSTR value) override { return description_ = CComBSTR(value), S_OK; }
    HRESULT get_File(BSTR* value) override { return *value = file_.Copy(), S_OK; }
    HRESULT put_File(BSTR value) override { return file_ = CComBSTR(value), S_OK; }
    HRESULT get_Line(LONG* value) override { return *value = line_, S_OK; }
    HRESULT put_Line(LONG value) override { return line_ = value, S_OK; }
    // Hands out the inner level with its own reference, as a COM out-parameter needs. A null inner
    // gives null, which is what ends the walk in the test below.
    HRESULT get_InnerError(ISExtendedErrorInfo** value) override
    {
        *value = inner_.get();
        if (*value)
            (*value)->AddRef();
        return S_OK;
    }
    // The CComPtr field holds a reference, so each level keeps the chain below it alive.
    HRESULT put_InnerError(ISExtendedErrorInfo* value) override { return inner_ = value, S_OK; }

    HRESULT GetGUID(GUID* guid) override { return *guid = GUID_NULL, S_OK; }
    // The IErrorInfo and ICreateErrorInfo methods use the same fields as the extended properties,
    // so text set one way reads back the other way.
    HRESULT GetSource(BSTR* value) override { return get_Source(value); }
    HRESULT GetDescription(BSTR* value) override { return get_Description(value); }
    // No help file, help context or GUID is kept. The matching setters accept these values and
    // drop them.
    HRESULT GetHelpFile(BSTR* value) override { return *value = nullptr, S_OK; }
    HRESULT GetHelpContext(DWORD* value) override { return *value = 0, S_OK; }
    HRESULT SetGUID(REFGUID) override { return S_OK; }
    HRESULT SetSource(LPOLESTR value) override { return source_ = CComBSTR(value), S_OK; }
    HRESULT SetDescription(LPOLESTR value) override { return description_ = CComBSTR(value), S_OK; }
    HRESULT SetHelpFile(LPOLESTR) override { return S_OK; }
    HRESULT SetHelpContext(DWORD) override { return S_OK; }

  private:
    // The state of one level: hr_ starts at S_OK and line_ at 0 until they are put.
    HRESULT hr_ = S_OK;
    CComBSTR source_, description_, file_;
    LONG line_ = 0;
    CComPtr<ISExtendedErrorInfo> inner_;
};

// This is the class object registered for CLSID_SExtendedErrorInfo, and each CreateInstance call
// makes a new ExtendedError.
class Factory final : public comtest::CountedClient<IClassFactory>
{
  public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        return com::Create<ExtendedError>(outer, iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// Registers the factory before each test and revokes it after, so the extended error class can be
// found only inside these tests.
class ruzoExtendedErrors : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // COM is initialised before the registration. The registration points at factory_, which
        // lives as long as the fixture and outlives the revoke in TearDown.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ASSERT_EQ(CoRegisterClassObject(CLSID_SExtendedErrorInfo, &factory_, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
    }
    void TearDown() override
    {
        // Revoked before CoUninitialize, in the reverse order of SetUp.
        CoRevokeClassObject(cookie_);
        CoUninitialize();
    }
    Factory factory_;
    DWORD cookie_ = 0;
};

using namespace three_calls_deep;

} // namespace

TEST_F(ruzoExtendedErrors, EveryThrowSiteAddsALevelOutermostFirst)
{
    EXPECT_EQ(outermost(), E_ACCESSDENIED);
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    CComPtr<ISExtendedErrorInfo> level;
    ASSERT_EQ(info.QueryInterface(level), S_OK);
    // The lines are listed outermost first: the top level is the outermost call's throw site, and
    // InnerError leads down to the innermost.
    const int lines[] = {outerLine, middleLine, innerLine};
    for (int expected : lines) {
        ASSERT_TRUE(level);
        LONG line = 0;
        HRESULT hr = S_OK;
        CComBSTR file, description, source;
        level->get_Line(&line);
        level->get_HRESULT(&hr);
        level->get_File(&file);
        level->get_Description(&description);
        level->get_Source(&source);
        EXPECT_EQ(line, expected);
        // Every level repeats the innermost result, text and source, so only the file and line
        // tell the levels apart.
        EXPECT_EQ(hr, E_ACCESSDENIED);
        EXPECT_NE(file.utf8().find("three_calls_deep.h"), std::string::npos);
        EXPECT_EQ(description.view(), u"the file is locked");
        EXPECT_EQ(source.view(), u"ruzo_zedu_tests");
        CComPtr<ISExtendedErrorInfo> inner;
        // Moves one level down. Below the innermost level, inner comes back null.
        level->get_InnerError(&inner);
        level = inner;
    }
    EXPECT_FALSE(level) << "the innermost level has nothing below it";
    // Only the source is prefixed here, and there is no hex line, because SA_ERRORTEXT_HRESULT is
    // not set.
    EXPECT_EQ(FormatErrorChainText(_com_error(E_ACCESSDENIED, info), SA_ERRORTEXT_SOURCE),
              u"ruzo_zedu_tests\nthe file is locked");
}

TEST_F(ruzoExtendedErrors, PlainErrorBelowIsConverted)
{
    // A plain error object from the system, not an ExtendedError, is built here to serve as the
    // level below.
    CComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(u"from elsewhere"));
    create->SetSource(const_cast<LPOLESTR>(u"Other.so"));
    CComPtr<IErrorInfo> plain;
    create.QueryInterface(plain);
    CComPtr<IErrorInfo> built;
    // Attach takes the returned pointer without adding a reference. E_POINTER is the result given
    // for the level below.
    built.Attach(
        BuildErrorInfo(E_FAIL, u"outer", u"me", u"here.cpp", 7, GUID_NULL, nullptr, 0, E_POINTER, plain));
    CComPtr<ISExtendedErrorInfo> level, inner;
    ASSERT_EQ(built.QueryInterface(level), S_OK);
    level->get_InnerError(&inner);
    // The plain object below has become an extended level that carries its description and source.
    ASSERT_TRUE(inner);
    CComBSTR description, source;
    LONG line = 0;
    HRESULT hr = S_OK;
    inner->get_Description(&description);
    inner->get_Source(&source);
    inner->get_Line(&line);
    inner->get_HRESULT(&hr);
    EXPECT_EQ(description.view(), u"from elsewhere");
    EXPECT_EQ(source.view(), u"Other.so");
    // The converted level has no line of its own and reports -1. Its result is the one passed for
    // the level below.
    EXPECT_EQ(line, -1);
    EXPECT_EQ(hr, E_POINTER);
    // The text shown is the innermost description.
    EXPECT_EQ(FormatErrorChainText(_com_error(E_FAIL, built), SA_ERRORTEXT_HRESULT),
              u"0x80004005\nfrom elsewhere");
}
