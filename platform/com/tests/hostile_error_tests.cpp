// The thread's error object when the one it replaces is a client's: that object's last Release
// runs inside SetErrorInfo and may itself call members that set or clear the thread's error.
#include "counted_client.h"
#include "hostile_client.h"

#include "com/error_info.h"
#include "com/ptr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

// A client's own error object, whose last Release runs `onLastRelease` before it goes.
class ClientError : public comtest::FreeingClient<IErrorInfo>
{
  public:
    ClientError() : FreeingClient(0) {}
    std::function<void()> onLastRelease;

    HRESULT GetGUID(GUID* guid) override
    {
        *guid = GUID{};
        return S_OK;
    }
    HRESULT GetSource(BSTR* text) override { return give(text); }
    HRESULT GetDescription(BSTR* text) override { return give(text); }
    HRESULT GetHelpFile(BSTR* text) override { return give(text); }
    HRESULT GetHelpContext(DWORD* context) override
    {
        *context = 0;
        return S_OK;
    }

  private:
    virtual ~ClientError() = default;
    static HRESULT give(BSTR* text)
    {
        *text = SysAllocString(u"the client's old error");
        return S_OK;
    }

  protected:
    void LastRelease() override
    {
        if (auto run = std::exchange(onLastRelease, nullptr))
            run();
    }
};

std::u16string CurrentDescription()
{
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return u"(none)";
    CComBSTR text;
    info->GetDescription(&text);
    return text ? std::u16string(text, SysStringLen(text)) : u"";
}

} // namespace

// A failure sets its own text while the thread still holds a client's error object whose
// last Release clears the thread's error (as any member that starts by clearing it does), or
// sets one of its own. Sound: the failure's text is what GetErrorInfo gives. Fault: the old
// object's Release, run inside SetErrorInfo after the new one was stored, replaces it; the
// failure is read with no text or with the old object's.
TEST(HostileErrorObject, AFailuresOwnTextSurvivesTheOldErrorObjectsRelease)
{
    struct Case {
        const char* name;
        std::function<void()> onLastRelease;
    } cases[] = {
        {"clears the thread's error", [] { SetErrorInfo(0, nullptr); }},
        {"sets an error of its own",
         [] {
             com::FailWithDescription(E_FAIL, IErrorInfo::iid, u"client", u"from the old object's Release");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostile::Watchdog watchdog;
        auto* old = new ClientError;
        old->AddRef();
        old->onLastRelease = c.onLastRelease;
        EXPECT_EQ(SetErrorInfo(0, old), S_OK);
        old->Release(); // the thread's is its only reference
        com::FailWithDescription(E_INVALIDARG, IUnknown::iid, u"runtime", u"the failure's own text");
        EXPECT_EQ(CurrentDescription(), u"the failure's own text");
    }
}
