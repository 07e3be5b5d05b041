// The logon control and the logon dialog on a repository the tool made: the fields, the
// logon history (never the password) and the dialog's OK and Cancel.
#include "bstr_text.h"
#include "enterprise/logon_interfaces.h"
#include "enterprise_test_support.h"
#include "forms/testing.h"

#include "com/error_info.h"
#include "com/font.h"
#include "com/picture.h"
#include "com/registry.h"
#include "uilib/control/control_host.h"
#include "uilib/ole_font.h"
#include "uilib/ole_picture.h"

#include <QComboBox>
#include <QLineEdit>

#include <fstream>
#include <functional>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;
using com::registry::ReadString;

namespace
{
// Tests the logon control, shown in a ControlHost, and the logon dialog, created by class id, on a
// repository the enterprise fixture provides. At start the control reads its history from values
// under historyKey and fills the system combo (id 1003), the user field (1005), the masked
// password field (1006) and the authentication combo (1004); Logon writes the history back only
// when it succeeds. The dialog tests drive its modal loop through OnModal, whose callback gets the
// shown QDialog, types into its fields and clicks buttons by id. registryHolds scans the
// registry's backing files so that a password can be shown to be absent in either encoding.
constexpr char16_t historyKey[] = u"SOFTWARE\\Quarzel Group\\10.0\\Components\\EnterpriseLogonControl";

class logonControl : public EnterpriseFixture
{
  protected:
    void TearDown() override
    {
        // The control is released before the host that shows it is destroyed.
        control_.Release();
        host_.reset();
        EnterpriseFixture::TearDown();
    }
    // Makes and shows the control as the next start of a program would.
    void start()
    {
        // start() can be called twice to act as a program restart: the old control is released and
        // a new host replaces the old one, so the history is read again.
        control_.Release();
        host_ = std::make_unique<uilib::ControlHost>();
        host_->resize(300, 250);
        ASSERT_EQ(host_->CreateControl(u"QuarzelReports.EnterpriseLogonControl"), S_OK);
        control_ = host_->Control<ISEnterpriseLogonControl>();
        ASSERT_TRUE(control_);
    }
    // Finds a child of the control's window by numeric id and casts it, giving null when the id is
    // missing or is not a W.
    template <class W> W* field(int id) const
    {
        return qobject_cast<W*>(uilib::FindControl(host_->ControlWindow(), id));
    }
    QStringList systems() const
    {
        QStringList listed;
        for (int i = 0; i < field<QComboBox>(1003)->count(); ++i)
            listed << field<QComboBox>(1003)->itemText(i);
        return listed;
    }
    HRESULT logon(const char16_t* system, const char16_t* password)
    {
        // setEditText types the system name rather than choosing a list entry; the check below
        // requires a session exactly when the call succeeds.
        field<QComboBox>(1003)->setEditText(QString::fromStdU16String(system));
        field<QLineEdit>(1006)->setText(QString::fromStdU16String(password));
        CComPtr<IUnknown> session;
        const HRESULT hr = control_->Logon(&session);
        EXPECT_EQ(bool(session), SUCCEEDED(hr));
        return hr;
    }
    // Whether the bytes of any file of the registry's folder hold the text (UTF-8 or UTF-16).
    bool registryHolds(const std::string& text) const
    {
        // The UTF-16 needle is the raw bytes of the wide string in host order; on a little-endian
        // host, for example, "ab" becomes a, 0, b, 0. Dump() also covers values not found in any
        // file.
        std::u16string wide = com::ToUtf16(text);
        const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        for (const auto& entry : fs::directory_iterator(com::registry::Folder())) {
            if (!entry.is_regular_file())
                continue;
            const std::string bytes = repotest::readFile(entry.path());
            if (bytes.find(text) != std::string::npos || bytes.find(utf16) != std::string::npos)
                return true;
        }
        return com::registry::Dump().find(text) != std::string::npos;
    }

    std::unique_ptr<uilib::ControlHost> host_;
    CComPtr<ISEnterpriseLogonControl> control_;
};

} // namespace

TEST_F(logonControl, WithoutHistoryShowsHostAndUserAndMasksThePassword)
{
    start();
    char host[256] = {};
    // One byte short of the buffer, so the zeroed last byte still ends the text if the name is
    // cut.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(field<QComboBox>(1003)->currentText().toStdString(), host);
    EXPECT_EQ(field<QLineEdit>(1005)->text().toStdString(), getpwuid(geteuid())->pw_name);
    EXPECT_EQ(field<QLineEdit>(1006)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(com::registry::KeyExists(HKEY_CURRENT_USER, historyKey))
        << "making the control writes nothing";

    field<QLineEdit>(1005)->setText(QStringLiteral("typed"));
    CComBSTR user;
    ASSERT_EQ(control_->get_UserName(&user), S_OK);
    // While the window exists, the getter returns what was typed into the field, not a stored
    // copy.
    EXPECT_EQ(Text(user), u"typed") << "a getter reads the field while the window exists";

    // Authentication kinds are listed by their display texts; a prog id no entry has selects none.
    QComboBox* kinds = field<QComboBox>(1004);
    ASSERT_EQ(kinds->count(), 2);
    EXPECT_EQ(kinds->currentIndex(), 0) << "none held: the first entry";
    const struct {
        const char16_t* progId;
        int selected;
    } cases[] = {{u"Nobody.Knows", -1},
                 {u"repository.account", kinds->findText(QStringLiteral("Repository account"))}};
    for (const auto& c : cases) {
        EXPECT_EQ(control_->put_Authentication(CComBSTR(c.progId)), S_OK);
        EXPECT_EQ(kinds->currentIndex(), c.selected) << com::ToUtf8(c.progId);
    }
    CComBSTR progId;
    ASSERT_EQ(control_->get_Authentication(&progId), S_OK);
    EXPECT_EQ(Text(progId), repositoryAccountLogon);
}

TEST_F(logonControl, OnlyASuccessfulLogonWritesTheHistoryAndNeverThePassword)
{
    // Seeds the history: the last system, the used list separated by ';', the last user and the
    // authentication kind.
    ASSERT_EQ(com::registry::WriteString(HKEY_CURRENT_USER, historyKey, u"LastZrsName", u"Alpha"),
              ERROR_SUCCESS);
    ASSERT_EQ(com::registry::WriteString(HKEY_CURRENT_USER, historyKey, u"UsedZrsNames", u"Alpha;Beta"),
              ERROR_SUCCESS);
    ASSERT_EQ(com::registry::WriteString(HKEY_CURRENT_USER, historyKey, u"LastUserName", u"alice"),
              ERROR_SUCCESS);
    ASSERT_EQ(com::registry::WriteString(HKEY_CURRENT_USER, historyKey, u"LastAuthentication",
                                         repositoryAccountLogon),
              ERROR_SUCCESS);
    // Beta is another name of the same repository.
    ASSERT_EQ(com::registry::WriteString(HKEY_CURRENT_USER, u"Software\\Tesmocad\\Repositories", u"Beta",
                                         com::ToUtf16(repo_.string())),
              ERROR_SUCCESS);
    start();
    // Alpha is both the last system and in the used list, yet it appears once.
    EXPECT_EQ(systems(), (QStringList{"Alpha", "Beta"})) << "the last system is listed once";
    EXPECT_EQ(field<QComboBox>(1003)->currentText(), "Alpha");
    EXPECT_EQ(field<QLineEdit>(1005)->text(), "alice");

    // A snapshot of the whole HKEY_CURRENT_USER, so any write made by the failed logon would show
    // up.
    const std::string before = com::registry::Dump(u"HKEY_CURRENT_USER");
    EXPECT_TRUE(FAILED(logon(u"Sales", u"wrong-guess")));
    EXPECT_EQ(com::registry::Dump(u"HKEY_CURRENT_USER"), before) << "a failed logon writes nothing";
    EXPECT_FALSE(registryHolds("wrong-guess"));

    ASSERT_EQ(logon(u"Sales", u"s3cret"), S_OK);
    // The name just used goes first, followed by the earlier list unchanged.
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, historyKey, u"UsedZrsNames"), u"Sales;Alpha;Beta")
        << "the typed one first";
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, historyKey, u"LastZrsName"), u"Sales");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, historyKey, u"LastUserName"), u"alice");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, historyKey, u"LastAuthentication"), repositoryAccountLogon);
    EXPECT_TRUE(registryHolds("Sales;Alpha;Beta")) << "the search sees what was written";
    EXPECT_FALSE(registryHolds("s3cret"));

    start();
    // After the restart the combo lists Alpha, Beta, Sales even though the stored text begins with
    // Sales.
    EXPECT_EQ(systems(), (QStringList{"Alpha", "Beta", "Sales"}))
        << "on the next start each name is listed once";
    EXPECT_EQ(field<QComboBox>(1003)->currentText(), "Sales");
    ASSERT_EQ(logon(u"Beta", u"s3cret"), S_OK);
    // The stored text only gains the new name at the front and keeps earlier duplicates; only the
    // listing shows each name once.
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, historyKey, u"UsedZrsNames"), u"Beta;Alpha;Beta;Sales")
        << "a listed name is in the text twice";
    EXPECT_FALSE(registryHolds("s3cret"));
}

namespace
{
class logonDialog : public EnterpriseFixture
{
  protected:
    void SetUp() override
    {
        // System, user and authentication are set in advance, so each dialog test only needs to
        // type a password.
        EnterpriseFixture::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_EnterpriseLogonDialog, nullptr, CLSCTX_ALL,
                                   ISEnterpriseLogonDialog::iid, dialog_.out()),
                  S_OK);
        ASSERT_EQ(dialog_->put_ZrsName(CComBSTR(u"Sales")), S_OK);
        ASSERT_EQ(dialog_->put_UserName(CComBSTR(u"alice")), S_OK);
        ASSERT_EQ(dialog_->put_Authentication(CComBSTR(repositoryAccountLogon)), S_OK);
    }
    void TearDown() override
    {
        dialog_.Release();
        EnterpriseFixture::TearDown();
    }
    // The ASSERT inside this void helper leaves only the helper, not the test.
    static void typePassword(QDialog& dialog, const char* password)
    {
        auto* edit = qobject_cast<QLineEdit*>(uilib::FindControl(&dialog, 1006));
        ASSERT_TRUE(edit);
        edit->setText(QString::fromUtf8(password));
    }
    CComPtr<ISEnterpriseLogonDialog> dialog_;
};
} // namespace

TEST_F(logonDialog, CancelEndsWithoutSessionAndATitleIsTheCaption)
{
    const struct {
        const char16_t* title; // none: the template's caption
        const char* caption;
    } cases[] = {{nullptr, "Log On to Quarzel Enterprise"}, {u"Reports", "Reports"}};
    for (const auto& c : cases) {
        // A title that has been put stays for the later cases; the first case runs before any put,
        // so it shows the caption from the template.
        if (c.title) {
            ASSERT_EQ(dialog_->put_Title(CComBSTR(c.title)), S_OK);
        }
        QString caption;
        OnModal([&](QDialog& dialog) {
            caption = dialog.windowTitle();
            // Button id 2 is Cancel; it ends the dialog with S_FALSE, code 2 and no session.
            Click(dialog, 2);
        });
        LONG code = 0;
        EXPECT_EQ(dialog_->DoModalDlg(0, &code), S_FALSE);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(caption.toStdString(), c.caption);
        CComPtr<IUnknown> session;
        EXPECT_EQ(dialog_->get_EnterpriseSession(&session), S_OK);
        EXPECT_FALSE(session);
    }
}

TEST_F(logonDialog, AWrongPasswordIsShownWithoutItAndTheDialogStays)
{
    forms::testing::ScriptedMessageBoxes boxes;
    bool stayed = false;
    // Both clicks happen inside one modal run: the wrong password shows a scripted box and the
    // dialog stays visible, then the right password ends it.
    OnModal([&](QDialog& dialog) {
        typePassword(dialog, "wrong-guess");
        Click(dialog, 1);
        stayed = dialog.isVisible();
        typePassword(dialog, "s3cret");
        Click(dialog, 1);
    });
    LONG code = 0;
    EXPECT_EQ(dialog_->DoModalDlg(0, &code), S_OK);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(stayed);
    // Exactly one box, raised by the wrong password; the successful logon shows none.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Log On to Quarzel Enterprise");
    // Only the masked bits of the style are compared with Critical.
    EXPECT_EQ(boxes.Shown()[0].style & 0xF0, forms::msg::Critical);
    EXPECT_FALSE(boxes.Shown()[0].prompt.isEmpty());
    EXPECT_FALSE(boxes.Shown()[0].prompt.contains(QStringLiteral("wrong-guess")));
    CComPtr<IUnknown> session;
    ASSERT_EQ(dialog_->get_EnterpriseSession(&session), S_OK);
    CComPtr<IEnterpriseSession> logon;
    EXPECT_EQ(session.QueryInterface(logon), S_OK);
}

// The control's Font takes a font object only, and the dialog's Icon a picture only: any other
// object, the receiver itself above all, is refused with a reason and not held (held, the
// receiver would keep itself alive and never be freed), and what was set before stays.
TEST_F(logonDialog, FontTakesOnlyAFontAndIconOnlyAPicture)
{
    CComPtr<ISEnterpriseLogonControl> control;
    ASSERT_EQ(CoCreateInstance(CLSID_EnterpriseLogonControl, nullptr, CLSCTX_ALL,
                               ISEnterpriseLogonControl::iid, control.out()),
              S_OK);
    // cySize is a CY, scaled by 10000, so 80000 asks for an 8-point font.
    FONTDESC description{sizeof(FONTDESC),
                         const_cast<LPOLESTR>(u"Sans"),
                         {80000},
                         FW_NORMAL,
                         DEFAULT_CHARSET,
                         FALSE,
                         FALSE,
                         FALSE};
    CComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&description, IFontDisp::iid, reinterpret_cast<void**>(font.out())),
              S_OK);
    // A picture of type none, owned by the picture object (fOwn TRUE).
    PICTDESC empty{};
    empty.cbSizeofstruct = sizeof empty;
    empty.picType = PICTYPE_NONE;
    CComPtr<IPictureDisp> picture;
    ASSERT_EQ(
        OleCreatePictureIndirect(&empty, IPictureDisp::iid, TRUE, reinterpret_cast<void**>(picture.out())),
        S_OK);
    CComPtr<IDispatch> controlItself, dialogItself, fontObject(font.get()), pictureObject(picture.get());
    ASSERT_EQ(control.QueryInterface(controlItself), S_OK);
    ASSERT_EQ(dialog_.QueryInterface(dialogItself), S_OK);
    // AddRef followed by Release returns the current count, so comparing it before and after a put
    // shows whether the put kept a reference.
    auto references = [](IUnknown* object) {
        object->AddRef();
        return object->Release();
    };
    auto putFont = [&](IDispatch* value) { return control->putref_Font(value); };
    auto putIcon = [&](IDispatch* value) { return dialog_->put_Icon(value); };
    // Late bound, as a client's property put reaches it (without EXCEPINFO, so the reason
    // stays the thread's error information).
    auto putFontLate = [&](IDispatch* value) {
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_DISPATCH;
        argument.pdispVal = value;
        // A property put through Invoke needs DISPID_PROPERTYPUT as the one named argument.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&argument, &named, 1, 1};
        return controlItself->Invoke(DISPID_FONT, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr,
                                     nullptr, nullptr);
    };
    const struct {
        const char* what;
        std::function<HRESULT(IDispatch*)> put;
        IDispatch* value;
        HRESULT expected;
    } cases[] = {
        {"a font as Font", putFont, fontObject, S_OK},
        {"the control itself as its Font", putFont, controlItself, E_INVALIDARG},
        {"the dialog as the control's Font", putFont, dialogItself, E_INVALIDARG},
        {"a picture as Font", putFont, pictureObject, E_INVALIDARG},
        {"the control itself as its Font, late bound", putFontLate, controlItself, E_INVALIDARG},
        {"a picture as Icon", putIcon, pictureObject, S_OK},
        {"the dialog itself as its Icon", putIcon, dialogItself, E_INVALIDARG},
        {"the control as the dialog's Icon", putIcon, controlItself, E_INVALIDARG},
        {"a font as Icon", putIcon, fontObject, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        const ULONG before = references(c.value);
        // Clears the thread's error information, so any reason read afterwards comes from this put
        // alone.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(c.put(c.value), c.expected) << c.what;
        // Accepted values are meant to be held, so the not-held and reason checks apply only to
        // refusals.
        if (SUCCEEDED(c.expected))
            continue;
        EXPECT_EQ(references(c.value), before) << c.what << ": not held";
        CComPtr<IErrorInfo> info;
        CComBSTR reason;
        // GetErrorInfo returns S_FALSE when no reason was set, which leaves reason empty and fails
        // the check below.
        if (GetErrorInfo(0, &info) == S_OK && info)
            info->GetDescription(&reason);
        EXPECT_GT(reason.Length(), 0u) << c.what;
    }
    CComPtr<IDispatch> held;
    // Once every refused put has run, the font set by the first case is still the one held,
    // compared by IUnknown identity because different interface pointers of one object can differ.
    ASSERT_EQ(control->get_Font(&held), S_OK);
    CComPtr<IUnknown> heldIdentity, fontIdentity;
    ASSERT_EQ(held.QueryInterface(heldIdentity), S_OK);
    ASSERT_EQ(font.QueryInterface(fontIdentity), S_OK);
    EXPECT_EQ(heldIdentity.get(), fontIdentity.get()) << "the font set first stays";
    // A null font or icon is accepted as clearing the property.
    EXPECT_EQ(control->putref_Font(nullptr), S_OK) << "no font at all";
    EXPECT_EQ(dialog_->put_Icon(nullptr), S_OK) << "no icon at all";
}
