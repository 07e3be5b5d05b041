// A client's code run while the clipboard holds a lock of its own: the client's data object
// (its AddRef and Release) and a client's slot on the application clipboard's change.
#include "uilib/clipboard/ole_clipboard.h"
#include "uilib/clipboard/system_clipboard.h"

#include "com/tests/counted_client.h"
#include "com/tests/lock_rule.h"

#include "com/ptr.h"
#include "testmain/watchdog.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace
{

// A client's data object with no formats; every call of it starts as the tests' clients do.
class ClientData : public comtest::FreeingClient<IDataObject>
{
  public:
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

  protected:
    ~ClientData() override = default;
    void Entered(const char* what) override { lockrule::ClientCodeRuns(what); }
};

class ClipboardLocks : public testing::Test
{
  protected:
    void SetUp() override
    {
        clipboard::SystemClipboard::Instance().SetStore(std::make_shared<clipboard::MemoryStore>());
    }
    void TearDown() override
    {
        OleSetClipboard(nullptr);
        clipboard::SystemClipboard::Instance().SetStore(nullptr);
    }
};

TEST_F(ClipboardLocks, TheClientsDataObjectIsHeldAndLetGoWithNoLockHeld)
{
    auto* data = new ClientData;
    ASSERT_EQ(OleSetClipboard(data), S_OK); // held: its AddRef
    CComPtr<IDataObject> got;
    ASSERT_EQ(OleGetClipboard(&got), S_OK); // handed out: its AddRef
    got.Release();
    ASSERT_EQ(OleSetClipboard(nullptr), S_OK); // let go: its Release
    data->Release();
}

TEST_F(ClipboardLocks, AClientsSlotOnTheClipboardsChangeRunsWithNoLockHeld)
{
    clipboard::SystemClipboard::Instance().SetStore(std::make_shared<clipboard::QtStore>());
    QClipboard* board = QGuiApplication::clipboard();
    ASSERT_NE(board, nullptr);
    int changes = 0;
    const auto connection = QObject::connect(board, &QClipboard::dataChanged, [&] {
        ++changes;
        // A client's slot asks whether its own object is still on the clipboard: with the
        // clipboard's lock still held this call would never come back.
        lockrule::ClientCodeRuns("the clipboard's change");
    });
    auto& system = clipboard::SystemClipboard::Instance();
    ASSERT_EQ(system.Open(), S_OK);
    ASSERT_EQ(system.SetData(clipboard::textFormat, "text"), S_OK);
    system.Close();
    QObject::disconnect(connection);
    EXPECT_GT(changes, 0) << "the platform's clipboard told no change";
}

// The same two, each ending in a client's call back into the clipboard: with the clipboard's
// lock held across the client's code the call would never return, and the watchdog ends the
// program.
TEST_F(ClipboardLocks, AClientsSlotAskingTheClipboardIsAnswered)
{
    const testmain::Watchdog watchdog("a client's slot asked the clipboard on its change");
    int answered = 0;
    clipboard::SystemClipboard::Instance().SetStore(std::make_shared<clipboard::QtStore>());
    const auto connection = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] {
        CComPtr<IDataObject> now;
        if (OleGetClipboard(&now) == S_OK && now)
            ++answered;
    });
    auto& system = clipboard::SystemClipboard::Instance();
    ASSERT_EQ(system.Open(), S_OK);
    ASSERT_EQ(system.SetData(clipboard::textFormat, "text"), S_OK);
    system.Close();
    QObject::disconnect(connection);
    EXPECT_GT(answered, 0);
}

// A client's object whose last release asks the clipboard what it holds now.
class AsksWhenGone : public ClientData
{
  public:
    explicit AsksWhenGone(bool& answered) : answered_(answered) {}
    ~AsksWhenGone()
    {
        CComPtr<IDataObject> now;
        answered_ = OleGetClipboard(&now) == S_OK && now;
    }

  private:
    bool& answered_;
};

TEST_F(ClipboardLocks, AClientsLastReleaseAskingTheClipboardIsAnswered)
{
    const testmain::Watchdog watchdog("a client's last release asked the clipboard");
    bool answered = false;
    auto* data = new AsksWhenGone(answered);
    ASSERT_EQ(OleSetClipboard(data), S_OK);
    data->Release();
    EXPECT_EQ(OleSetClipboard(nullptr), S_OK); // the last release
    EXPECT_TRUE(answered);
}

} // namespace
