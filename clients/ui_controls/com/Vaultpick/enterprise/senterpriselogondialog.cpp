/*
 * Implements the logon dialog object: it creates and initializes one logon control, forwards the
 * logon properties to it, and in DoModalDlg builds a resizable Qt dialog that hosts that control.
 * OK calls the control's Logon and keeps the returned session in session_. The layout manager
 * keeps the buttons anchored and the host covering the hidden group box. window_ points to the
 * live dialog only during DoModalDlg, so put_Title can retitle it.
 */
#include "senterpriselogondialog.h"

#include "template_window.h"

#include "com/client_calls.h"
#include "com/error_info.h"
#include "com/picture.h"
#include "com/runtime.h"
#include "ruzo_zedu/lib/error_layer.h"
#include "uilib/control/control_host.h"
#include "uilib/control/window_handle.h"
#include "uilib/dialog_layout.h"
#include "uilib/gdi/device.h"
#include "uilib/widget_application.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace
{
constexpr int kControlPlace = 202;
// The window's texts: caption, OK, Cancel.
constexpr UINT IDS_LOGON_DIALOG_CAPTION = 11200;
constexpr UINT IDS_LOGON_DIALOG_OK = 11201;
constexpr UINT IDS_LOGON_DIALOG_CANCEL = 11202;

// Each row pairs an id given to Place with anchors: 1 and 2 are OK and Cancel, held to the bottom
// right, and the control's place stretches on all sides. The {0, 0} row ends the map.
constexpr uilib::LayoutRow layoutMap[] = {
    {1, uilib::AnchorRight | uilib::AnchorBottom},
    {2, uilib::AnchorRight | uilib::AnchorBottom},
    {kControlPlace, uilib::AnchorLeft | uilib::AnchorRight | uilib::AnchorTop | uilib::AnchorBottom},
    {0, 0},
};

// Moves the buttons and the control's place with the window, and the host onto the place.
class LogonDialogLayout : public uilib::SimpleDialogLayoutManager
{
  public:
    LogonDialogLayout(QDialog* dialog, QWidget* place, QWidget* host)
        : SimpleDialogLayoutManager(dialog), place_(place), host_(host)
    {
    }
    const uilib::LayoutRow* GetLayoutMap() const override { return layoutMap; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The base moves the place first; the host then copies its geometry, so it tracks the
        // hidden group box.
        const bool taken = SimpleDialogLayoutManager::eventFilter(watched, event);
        if (event->type() == QEvent::Resize && host_ && place_)
            host_->setGeometry(place_->geometry());
        return taken;
    }

  private:
    QPointer<QWidget> place_;
    QPointer<QWidget> host_;
};
} // namespace

HRESULT CSEnterpriseLogonDialog::FinalConstruct()
{
    const HRESULT hr = CoCreateInstance(CLSID_EnterpriseLogonControl, nullptr, CLSCTX_ALL,
                                        ISEnterpriseLogonControl::iid, control_.out());
    // Any success other than S_OK, such as S_FALSE, becomes E_FAIL, so creation fails.
    if (hr != S_OK)
        return FAILED(hr) ? hr : E_FAIL;
    CComPtr<IPersistStreamInit> start;
    // InitNew gives the control its fresh state; a control without IPersistStreamInit is used as
    // it is.
    if (SUCCEEDED(control_->QueryInterface(IPersistStreamInit::iid, start.out())))
        start->InitNew();
    return S_OK;
}

HRESULT CSEnterpriseLogonDialog::get_EnterpriseSession(IUnknown** session)
{
    if (!session)
        return E_POINTER;
    *session = nullptr;
    // The session may be a client's (its manager's), whose QueryInterface may drop the dialog.
    return com::CallingClients(static_cast<ISEnterpriseLogonDialog*>(this), [&] {
        // A local copy keeps the session alive through its QueryInterface even if that call drops
        // the dialog.
        const CComPtr<IUnknown> held = session_;
        return held ? held->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(session)) : S_OK;
    });
}

HRESULT CSEnterpriseLogonDialog::put_Title(BSTR title)
{
    title_ = title ? std::u16string(title, SysStringLen(title)) : std::u16string();
    if (window_)
        window_->setWindowTitle(QString::fromStdU16String(title_));
    return S_OK;
}

HRESULT CSEnterpriseLogonDialog::put_Icon(IUnknown* picture)
{
    // Only a picture: any other object (the dialog itself, say) held here could hold the
    // dialog in turn, and neither would ever be freed. Null takes the icon away.
    // The picture's QueryInterface and the old icon's Release are a client's code, which may
    // drop the dialog: the call holds it.
    return com::CallingClients(static_cast<ISEnterpriseLogonDialog*>(this), [&] {
        CComPtr<IPicture> held;
        if (picture && FAILED(picture->QueryInterface(IPicture::iid, held.out())))
            return ReturnError(0, E_INVALIDARG, u"The icon must be a picture object.", SA_SOURCE_FILE,
                               __LINE__, nullptr);
        icon_ = held;
        return S_OK;
    });
}

void CSEnterpriseLogonDialog::OnOk(QDialog& dialog)
{
    CComPtr<IUnknown> session;
    const HRESULT hr = control_->Logon(&session);
    if (FAILED(hr)) {
        CComPtr<IErrorInfo> info;
        // The error info is fetched straight after the failed call, before anything else can
        // replace the thread's error info.
        GetErrorInfo(0, &info);
        // The repository's text, which never holds the password.
        ShowErrorMessageBox(nullptr, dialog.windowTitle().toStdU16String().c_str(), _com_error(hr, info));
        return;
    }
    // Only a successful logon closes the window and replaces the held session.
    session_ = session;
    dialog.done(1);
}

HRESULT CSEnterpriseLogonDialog::DoModalDlg(LONG hwndParent, LONG* plDlgRetCode)
{
    // Preset to -1 so that every early return reports no result.
    if (plDlgRetCode)
        *plDlgRetCode = -1;
    if (!uilib::HasWidgetApplication())
        return uilib::NoWidgetApplication(ISEnterpriseLogonDialog::iid, u"The logon dialog");
    // With no handle, the active window parents the dialog, and there may be none.
    QWidget* parent = hwndParent ? uilib::WindowOfHandle(HWND(hwndParent)) : QApplication::activeWindow();

    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("enterpriseLogonDialog"));
    // Lets put_Title retitle the dialog while it runs.
    window_ = &dialog;
    dialog.setWindowTitle(title_.empty() ? vaultpick::ResourceText(IDS_LOGON_DIALOG_CAPTION)
                                         : QString::fromStdU16String(title_));
    auto* ok = new QPushButton(vaultpick::ResourceText(IDS_LOGON_DIALOG_OK), &dialog);
    auto* cancel = new QPushButton(vaultpick::ResourceText(IDS_LOGON_DIALOG_CANCEL), &dialog);
    ok->setDefault(true);
    auto* place = new QGroupBox(&dialog);
    auto* icon = new QLabel(&dialog);
    vaultpick::Place(&dialog, ok, 1, {149, 140, 50, 14});
    vaultpick::Place(&dialog, cancel, 2, {201, 140, 50, 14});
    vaultpick::Place(&dialog, place, kControlPlace, {38, 5, 213, 125});
    vaultpick::Place(&dialog, icon, 0, {7, 7, 21, 20});
    const QIcon logonIcon = dialog.style()->standardIcon(QStyle::SP_DriveNetIcon);
    icon->setPixmap(logonIcon.pixmap(32, 32));
    dialog.setWindowIcon(logonIcon);
    // A picture set by the caller gives the window's small icon when it holds one.
    OLE_HANDLE handle = 0;
    if (icon_ && SUCCEEDED(icon_->get_Handle(&handle)) && handle != 0) {
        const QImage image = uilib::IconImage(uilib::HICON(handle));
        if (!image.isNull())
            dialog.setWindowIcon(QIcon(QPixmap::fromImage(image)));
    }
    dialog.resize(vaultpick::DialogUnitsToPixels(&dialog, {0, 0, 258, 161}).size());

    auto* host = new uilib::ControlHost(&dialog);
    host->setObjectName(QStringLiteral("logonControlHost"));
    // The group box only marks where the control goes; the host is laid over its geometry instead.
    place->hide();
    host->setGeometry(place->geometry());
    LogonDialogLayout layout(&dialog, place, host);
    layout.OnInitDialog();
    // The starting size becomes the minimum, so the window can only grow.
    dialog.setMinimumSize(dialog.size());
    HRESULT hosted = host->AttachControl(control_);
    if (FAILED(hosted))
        return hosted;
    host->show();

    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] { OnOk(dialog); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] { dialog.done(2); });
    // exec returns 0 when the dialog is closed by Escape or the title bar, which counts as Cancel.
    const int result = dialog.exec() == 1 ? 1 : 2;
    // The control is detached while the dialog still exists, and window_ is cleared so that
    // put_Title stops touching it.
    host->ReleaseControl();
    window_ = nullptr;
    if (plDlgRetCode)
        *plDlgRetCode = result;
    // Returns S_OK for OK and S_FALSE for any other close, with the matching 1 or 2 in
    // plDlgRetCode.
    return result == 1 ? S_OK : S_FALSE;
}
