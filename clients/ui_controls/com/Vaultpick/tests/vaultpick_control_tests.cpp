// The file dialog control driven as a report client drives it: created by its ProgID, its
// dialog walked offscreen by a script that plays the user (places, pages, the check box,
// OK and Cancel), with client pages and the repository page as stand-ins, in a home of
// the test's own.
#include "bstr_text.h"
#include "com/tests/module_copy.h"
#include "vaultpick_pages.h"

#include "webdav/tests/dav_server.h"

#include "com/error_info.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/utf.h"
#include "com/variant.h"
#include "forms/testing.h"
#include "uilib/control/control_host.h"
#include "uilib/control/window_handle.h"
#include "uilib/control_id.h"
#include "uilib/gdi/device.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using namespace vaultpick_test;

// These are the template ids that FindControl looks up in the dialog. Client pages' buttons share
// this id space, starting at 10007 in the order the pages are added, as the page tests show.
constexpr int kOk = 1, kCancel = 2, kFileNameBox = 1152, kFileTypeCombo = 1136, kFileListArea = 1121,
              kCheckBox = 4353, kDesktop = 10003, kMyDocuments = 10004, kWebFolders = 10006;

// Twenty passes of the event loop let queued signals, timers and deferred layouts run before a
// check. Work done in one pass can post more work, which a single pass would leave pending.
void Settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Plays the user once the control's dialog is shown; a dialog the script leaves open is
// cancelled, so a failing script cannot hang the test.
void WhenShown(std::function<void(QFileDialog*)> script)
{
    // Open and SaveAs block inside the dialog's modal loop, and this timer fires from within that
    // loop every 5 ms. The timer has no parent, so it stops and schedules its own deletion before
    // the script runs.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, script = std::move(script)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A modal widget that exists but is not yet visible is passed over, so the script never
        // acts on a dialog that has not been laid out.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopping first keeps the timer from firing again while the script runs nested event
        // loops through Settle or message boxes.
        timer->stop();
        timer->deleteLater();
        Settle();
        script(dialog);
        // A script that ends early, for instance on a failed ASSERT, leaves the dialog open.
        // Rejecting it here returns control to the blocked Open or SaveAs call, so the test can
        // finish.
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start();
}

QWidget* Control(QWidget* dialog, int id)
{
    return uilib::FindControl(dialog, id);
}
QAbstractButton* Button(QWidget* dialog, int id)
{
    return qobject_cast<QAbstractButton*>(Control(dialog, id));
}
QLineEdit* NameBox(QWidget* dialog)
{
    return qobject_cast<QLineEdit*>(Control(dialog, kFileNameBox));
}
void Click(QWidget* dialog, int id)
{
    QAbstractButton* button = Button(dialog, id);
    // ASSERT_NE only returns from this helper, so the calling script keeps running after a missing
    // button. WhenShown still rejects the dialog at the end.
    ASSERT_NE(button, nullptr) << id;
    button->click();
    // Settling after the click lets page switches, message boxes and signals finish before the
    // caller's next check.
    Settle();
}

class vaultpickControl : public ModuleCopyTest
{
  protected:
    void SetUp() override
    {
        ModuleCopyTest::SetUp();
        // HOME and both XDG variables are saved and then unset, so the dialog's places are
        // resolved from the home folder that the test builds and sets below.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        home_ = fs::path(folder_) / "home";
        documents_ = home_ / "Documents";
        fs::create_directories(documents_);
        fs::create_directories(home_ / "Desktop");
        // Plan.rpt in Documents is the existing file that the SaveAs tests choose, which triggers
        // the overwrite prompt.
        std::ofstream(documents_ / "Plan.rpt") << "plan";
        setenv("HOME", home_.c_str(), 1);
        installCopy(VAULTPICK_MODULE, "module", {});
        ASSERT_EQ(CoCreateInstance(CLSID_Vaultpick, nullptr, CLSCTX_INPROC_SERVER, ISVaultpickEx::iid,
                                   reinterpret_cast<void**>(control_.out())),
                  S_OK);
    }
    void TearDown() override
    {
        // The control is released before the variables are restored, and Settle lets any widgets
        // it scheduled for deletion go first.
        control_.Release();
        Settle();
        // Each variable gets its saved value back, or is unset again if it had none before the
        // test.
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        ModuleCopyTest::TearDown();
    }

    CComPtr<ISVaultpickChildControl2> child()
    {
        CComPtr<ISVaultpickChildControl> first;
        // get_ChildControl returns the first interface, and the QueryInterface below moves to the
        // second one. If either step fails, the returned pointer is null, which callers check with
        // ASSERT_TRUE.
        EXPECT_EQ(control_->get_ChildControl(vkVaultpickCheckBox,
                                             reinterpret_cast<ISVaultpickChildControl**>(first.out())),
                  S_OK);
        CComPtr<ISVaultpickChildControl2> second;
        if (first)
            first->QueryInterface(ISVaultpickChildControl2::iid, second.out());
        return second;
    }
    LONG addPage(PageScript& script)
    {
        LONG id = 0;
        // The control assigns ids in the order pages are added, starting at 10007, as the callers'
        // checks show.
        EXPECT_EQ(control_->AddPage(MakePage(script).get(), &id), S_OK);
        return id;
    }
    // `path` keeps what it held unless the run gives a path.
    HRESULT open(LONG initialPage, LONG pages, CComBSTR& path,
                 const char16_t* filters = u"Reports|*.rpt|All files|*.*")
    {
        // The BSTR is detached and passed in-out. If Open replaced it, the old string is freed
        // here. If Open left it alone, the same string is reattached, so it is never freed twice.
        // A cancelled run keeps chosen equal to before, which is why a path preset to "untouched"
        // comes back unchanged.
        const BSTR before = path.Detach();
        BSTR chosen = before;
        const HRESULT hr =
            control_->Open(0, CComBSTR(u"Open report"), CComBSTR(filters), CComBSTR(u"rpt"), nullptr,
                           CComBSTR(documents_.u16string()), 1, 0, initialPage, pages, &chosen);
        if (chosen != before)
            SysFreeString(before);
        path.Attach(chosen);
        return hr;
    }
    HRESULT saveAs(LONG initialPage, LONG pages, CComBSTR& name, CComBSTR& folder)
    {
        return control_->SaveAs(0, CComBSTR(u"Save report"), CComBSTR(u"Reports|*.rpt|All files|*.*"),
                                CComBSTR(u"rpt"), nullptr, CComBSTR(documents_.u16string()), 1, 0,
                                initialPage, pages, &name, &folder);
    }
    CComBSTR pathName()
    {
        CComBSTR text;
        control_->get_PathName(&text);
        return text;
    }
    LONG selectedPage()
    {
        LONG page = 0;
        control_->get_SelectedPageID(&page);
        return page;
    }

    // Pages' scripts outlive the control, which tells its pages when it goes.
    PageScript& script()
    {
        // A deque keeps references to earlier scripts valid as more are added, whereas a vector
        // could move them.
        scripts_.emplace_back();
        return scripts_.back();
    }

    // Members are destroyed in reverse order of declaration, so control_ goes before the scripts
    // that its pages still write to when they are told it is gone.
    std::deque<PageScript> scripts_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    fs::path home_;
    fs::path documents_;
    CComPtr<ISVaultpickEx> control_;
};

TEST_F(vaultpickControl, ProbedByItsIdsAndRunOneDialogAtATime)
{
    // Late-bound names give the ids of the client's interface.
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(control_->QueryInterface(IDispatch::iid, dispatch.out()), S_OK);
    struct Case {
        const char16_t* name;
        DISPID id;
    } cases[] = {
        {u"Open", 1}, {u"SaveAs", 2}, {u"SelectedPageID", 8}, {u"DownloadUtil", 23}, {u"ChildControl", 30}};
    for (const Case& c : cases) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = 0;
        ASSERT_EQ(dispatch->GetIDsOfNames(IID{}, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, c.id) << com::ToUtf8(c.name);
    }
    CComPtr<ISVaultpickChildControl> none;
    // Only the check box id names a child control; id 0 answers E_NOTIMPL.
    EXPECT_EQ(control_->get_ChildControl(0, reinterpret_cast<ISVaultpickChildControl**>(none.out())),
              E_NOTIMPL);
    EXPECT_EQ(control_->get_ChildControl(vkVaultpickCheckBox, nullptr), E_POINTER);
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(control_->QueryInterface(ISupportErrorInfo::iid, support.out()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ISVaultpick::iid), S_OK);

    // Fixed at the toolbox bitmap's size.
    CComPtr<IOleObject> ole;
    ASSERT_EQ(control_->QueryInterface(IOleObject::iid, ole.out()), S_OK);
    SIZEL extent{};
    ASSERT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, 635);
    SIZEL larger{2000, 2000};
    // The extent is fixed, so a request to grow it fails with E_FAIL.
    EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &larger), E_FAIL);

    // Hosted, it paints its toolbox bitmap: a folder with a sheet in it.
    CComPtr<IViewObject> view;
    ASSERT_EQ(control_->QueryInterface(IViewObject::iid, view.out()), S_OK);
    // A bitmap is selected into a memory DC so that Draw paints pixels the test can read back. The
    // previous object is selected again before the DC and the bitmap are deleted.
    const HDC dc = uilib::CreateCompatibleDC(0);
    const uilib::HBITMAP bitmap = uilib::CreateCompatibleBitmap(dc, 40, 40);
    const uilib::HGDIOBJ previous = uilib::SelectObject(dc, bitmap);
    const RECTL bounds{0, 0, 40, 40};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(uilib::GetPixel(dc, 9, 11), uilib::RGB(255, 255, 255));
    EXPECT_EQ(uilib::GetPixel(dc, 4, 9), uilib::RGB(240, 180, 60));
    // Pixel (30, 30) lies outside the picture the control draws, so it keeps the value of the
    // fresh bitmap.
    EXPECT_EQ(uilib::GetPixel(dc, 30, 30), uilib::RGB(0, 0, 0)) << "nothing beyond the bitmap";
    uilib::SelectObject(dc, previous);
    uilib::DeleteDC(dc);
    uilib::DeleteObject(bitmap);

    // A session is kept only when it is one.
    CComPtr<IUnknown> session;
    // An info object that is not a session is refused with E_NOINTERFACE, and the next get shows
    // that nothing was stored.
    EXPECT_EQ(control_->put_EnterpriseSession(MakeInfoObject(u"QuarzelEnterprise.Report").get()),
              E_NOINTERFACE);
    EXPECT_EQ(control_->get_EnterpriseSession(reinterpret_cast<IUnknown**>(session.out())), S_OK);
    EXPECT_FALSE(session);
    recording::Repository repository;
    ASSERT_EQ(control_->put_EnterpriseSession(recording::MakeSession(repository).get()), S_OK);
    EXPECT_EQ(control_->get_EnterpriseSession(reinterpret_cast<IUnknown**>(session.out())), S_OK);
    EXPECT_TRUE(session);
    // Clearing the session with null succeeds, so no session is left for the steps that follow.
    EXPECT_EQ(control_->put_EnterpriseSession(nullptr), S_OK);

    // Pages that speak outside a run are heard and nothing happens.
    CComPtr<ISVaultpickUserPageListenerEx> listener;
    // The control is its own listener: pages report to it through this interface.
    ASSERT_EQ(control_->QueryInterface(ISVaultpickUserPageListenerEx::iid, listener.out()), S_OK);
    PageScript& page = script();
    addPage(page);
    EXPECT_EQ(listener->OnSelectionChanged(page.self, VARIANT_TRUE), S_OK);
    EXPECT_EQ(listener->OnDoubleClicked(page.self), S_OK);
    EXPECT_EQ(listener->OnDoubleClickedEx(page.self,
                                          CComVariant(MakeInfoObject(u"QuarzelEnterprise.Report").get())),
              S_OK);
    // A null page is refused with E_POINTER, in both the listener and AddPage.
    EXPECT_EQ(listener->OnSelectionChanged(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(control_->AddPage(nullptr, nullptr), E_POINTER);

    // A second run while one is showing is refused with its message; Cancel answers S_FALSE.
    HRESULT second = S_OK;
    std::u16string message;
    // The script calls open from inside the first run's modal loop, which is how a second run is
    // attempted while one is showing.
    WhenShown([&](QFileDialog* dialog) {
        CComBSTR ignored;
        second = open(0x80000, 0x80000, ignored);
        CComPtr<IErrorInfo> info;
        // The thread's error info, read right after the refused call, carries the refused run's
        // description.
        if (GetErrorInfo(0, &info) == S_OK && info) {
            CComBSTR description;
            info->GetDescription(&description);
            message = Text(description);
        }
        ASSERT_TRUE(Button(dialog, kCancel)->isEnabled());
        Click(dialog, kCancel);
        EXPECT_FALSE(dialog->isVisible());
    });
    CComBSTR path(u"untouched");
    // Cancelling returns S_FALSE and, through open's handling of the BSTR, leaves the preset path
    // in place.
    EXPECT_EQ(open(0x80000, 0x80000, path), S_FALSE);
    EXPECT_EQ(Text(path), u"untouched");
    EXPECT_EQ(second, E_FAIL);
    EXPECT_EQ(message, u"Dialog has already been showing.");
}

TEST_F(vaultpickControl, SaveAsRoadOnStandardPlacesAndAClientPage)
{
    // The scripted boxes let the test give the answer to the next message box and read back each
    // box shown, instead of showing real ones.
    forms::testing::ScriptedMessageBoxes boxes;
    SinkScript sink;
    // The sink records each selection event in heard, with the page id, the object's type or text,
    // and the can-accept flag.
    ConnectSink(control_.get(), sink);
    PageScript& page = script();
    page.name = u"Project archive";
    EXPECT_EQ(addPage(page), 10007);
    CComPtr<ISVaultpickChildControl2> box = child();
    ASSERT_TRUE(box);
    box->put_Caption2(0x80000, CComBSTR(u"Embed data"));
    // The value starts false, so the single click on the box later in the script turns it true,
    // which is read after the run.
    box->put_Value(CComVariant(false));

    WhenShown([&](QFileDialog* dialog) {
        // The initial page 0x40000 is Desktop (bit 18, per the contract test), so the Desktop
        // button is checked and the dialog starts in home/Desktop.
        EXPECT_TRUE(Button(dialog, kDesktop)->isChecked());
        EXPECT_TRUE(Button(dialog, kCancel)->isEnabled());
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), (home_ / "Desktop").string());
        auto* check = qobject_cast<QCheckBox*>(Control(dialog, kCheckBox));
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->isVisible());
        EXPECT_EQ(check->text(), "Embed data");

        // The page: its control in place of the list; no caption of its own, so no check box.
        Click(dialog, 10007);
        EXPECT_FALSE(check->isVisible());
        EXPECT_FALSE(Control(dialog, kFileTypeCombo)->isVisible());
        EXPECT_FALSE(Control(dialog, kFileListArea)->isVisible());
        page.file = u"Draft.rpt";
        page.selected = CComVariant(u"archive:Draft");
        // Showing the page reported its (empty) selection.
        ASSERT_EQ(sink.heard.size(), 1u);
        EXPECT_EQ(sink.heard[0].page, 10007);
        EXPECT_EQ(sink.heard[0].objectType, VT_EMPTY);
        ASSERT_TRUE(page.listener);
        ISVaultpickUserPageInfo* added = page.self;
        PageScript& stranger = script();
        // This page was never added to the control, so its event is dropped and heard stays at one
        // entry.
        page.listener->OnSelectionChanged(MakePage(stranger).get(),
                                          VARIANT_TRUE); // not a page of the control
        EXPECT_EQ(sink.heard.size(), 1u);
        // The added page with a selection produces a second event carrying the object's text, and
        // the page's file name fills the name box.
        page.listener->OnSelectionChanged(added, VARIANT_TRUE);
        ASSERT_EQ(sink.heard.size(), 2u);
        EXPECT_EQ(sink.heard[1].page, 10007);
        EXPECT_EQ(sink.heard[1].objectText, u"archive:Draft");
        EXPECT_EQ(sink.heard[1].canAccept, VARIANT_TRUE);
        EXPECT_EQ(NameBox(dialog)->text(), "Draft.rpt");

        Click(dialog, kMyDocuments);
        EXPECT_TRUE(Control(dialog, kFileListArea)->isVisible());
        EXPECT_TRUE(check->isVisible());
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), documents_.string());

        ASSERT_EQ(dialog->nameFilters().size(), 2) << dialog->nameFilters().join(";").toStdString();
        // selectNameFilter does not emit filterSelected, so the signal is emitted by hand to stand
        // for the user's pick. Index 1 is "All files", which the control later reports as 2.
        dialog->selectNameFilter(dialog->nameFilters().at(1));
        emit dialog->filterSelected(dialog->nameFilters().at(1));
        check->click();
        NameBox(dialog)->setText("Plan.rpt");
        // The first answer, No, keeps the dialog open with the name unchanged; the second OK,
        // answered Yes, accepts the run.
        boxes.Answer(forms::msg::No);
        Click(dialog, kOk);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].prompt, "\"Plan.rpt\" already exists.\nDo you want to replace it?");
        EXPECT_EQ(boxes.Shown()[0].title, "Save As");
        EXPECT_TRUE(dialog->isVisible());
        boxes.Answer(forms::msg::Yes);
        Click(dialog, kOk);
    });
    CComBSTR name, folder;
    // The run starts on Desktop (0x40000) and offers 0x3E0000, all five standard places from bit
    // 17 to bit 21.
    ASSERT_EQ(saveAs(0x40000, 0x3E0000, name, folder), S_OK);
    EXPECT_EQ(Text(name), u"Plan.rpt");
    EXPECT_EQ(Text(folder), documents_.u16string());
    EXPECT_EQ(Text(pathName()), documents_.u16string());
    EXPECT_EQ(selectedPage(), 0x80000);
    LONG filter = 0;
    control_->get_SelectedFilterIndex(&filter);
    // The reported index counts from 1: 2 is the second pair, "All files|*.*", picked in the
    // script.
    EXPECT_EQ(filter, 2);
    VARIANT_BOOL overwrite = 0, readOnly = -1;
    control_->get_Overwrite(&overwrite);
    control_->get_ReadOnly(&readOnly);
    // Overwrite is true because the user agreed to replace Plan.rpt.
    EXPECT_EQ(overwrite, VARIANT_TRUE);
    EXPECT_EQ(readOnly, VARIANT_FALSE);
    CComVariant value;
    box->get_Value(&value);
    EXPECT_EQ(value.vt, VT_BOOL);
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
    CComVariant object;
    control_->get_SelectedObject(&object);
    EXPECT_EQ(object.vt, VT_BSTR);

    // Cancel keeps the results of the accepted run.
    WhenShown([](QFileDialog* dialog) {
        Click(dialog, kDesktop);
        NameBox(dialog)->setText("Other.rpt");
        Click(dialog, kCancel);
    });
    CComBSTR again;
    // The cancelled run leaves PathName and SelectedPageID as the accepted run set them.
    EXPECT_EQ(open(0x80000, 0x3E0000, again), S_FALSE);
    EXPECT_EQ(Text(pathName()), documents_.u16string());
    EXPECT_EQ(selectedPage(), 0x80000);
    // Each run adds the control as the page's listener and removes it at the end, so two runs give
    // two of each.
    EXPECT_EQ(page.count("AddListener"), 2);
    EXPECT_EQ(page.count("RemoveListener"), 2);
}

TEST_F(vaultpickControl, ClientPagesHostTheirControlsAndGiveTheResults)
{
    forms::testing::ScriptedMessageBoxes boxes;
    PageScript& archive = script();
    archive.name = u"Project archive";
    archive.options = vkVaultpickPageCanShowDetails;
    PageScript& hidden = script();
    // With no icon the page gets no button (10008 is null below), yet it is still added as a
    // listener and removed, as the final counts show.
    hidden.icon = false; // no button, but still a listener
    PageScript& empty = script();
    empty.name = u"No control";
    empty.control = false;
    PageScript& failing = script();
    failing.name = u"Failing";
    // Creating this page's control fails with E_ACCESSDENIED, which the dialog reports in a
    // Critical box titled with the run's title.
    failing.controlResult = E_ACCESSDENIED;
    // Ids follow the order of adding, 10007 to 10010, including the page that has no button.
    EXPECT_EQ(addPage(archive), 10007);
    EXPECT_EQ(addPage(hidden), 10008);
    EXPECT_EQ(addPage(empty), 10009);
    EXPECT_EQ(addPage(failing), 10010);

    WhenShown([&](QFileDialog* dialog) {
        EXPECT_NE(Button(dialog, 10007), nullptr);
        EXPECT_EQ(Button(dialog, 10008), nullptr);
        Click(dialog, 10007);
        // The host is found by the object name pageHost followed by the page id. The page was
        // given that host's window handle.
        auto* host = dialog->findChild<uilib::ControlHost*>(QStringLiteral("pageHost10007"));
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->isVisible());
        EXPECT_NE(host->findChild<QListWidget*>(QStringLiteral("pageList")), nullptr);
        EXPECT_EQ(archive.host, uilib::HandleOfWindow(host));
        // These log entries show one hosting call with 0 for this open run; the save run later
        // logs OnControlHosted(1).
        EXPECT_EQ(archive.count("OnControlHosted(0)"), 1);
        EXPECT_EQ(archive.count("OnViewChanged(1)"), 1);
        EXPECT_FALSE(Control(dialog, kFileListArea)->isVisible());
        EXPECT_FALSE(NameBox(dialog)->isEnabled()); // an open dialog takes the page's name
        auto* pageName = dialog->findChild<QComboBox*>(QStringLiteral("pageNameCombo"));
        ASSERT_NE(pageName, nullptr);
        EXPECT_EQ(pageName->currentText(), "Project archive");

        // A page without a control, or whose control fails, keeps the page shown before;
        // the failure is told.
        Click(dialog, 10009);
        EXPECT_TRUE(Button(dialog, 10007)->isChecked());
        EXPECT_TRUE(host->isVisible());
        Click(dialog, 10010);
        EXPECT_TRUE(Button(dialog, 10007)->isChecked());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].title, "Open report");
        EXPECT_EQ(boxes.Shown()[0].style, forms::msg::Critical);

        // OK is refused while nothing is chosen; the page's choice fills the name.
        static_cast<QDialog*>(dialog)->accept(); // as OK would, were it enabled
        Settle();
        EXPECT_TRUE(dialog->isVisible());
        archive.selected = CComVariant(u"archive:Quarterly");
        archive.file = u"Quarterly.rpt";
        archive.path = u"archive://reports/";
        // Reporting a selection fills the name box from the page's file name, which lets OK
        // through.
        archive.listener->OnSelectionChanged(archive.self, VARIANT_TRUE);
        EXPECT_EQ(NameBox(dialog)->text(), "Quarterly.rpt");
        Click(dialog, kOk);
    });
    CComBSTR path;
    ASSERT_EQ(open(0x80000, 0x80000, path), S_OK);
    // Open returns the page's path as given, not a folder joined with the file name.
    EXPECT_EQ(Text(path), u"archive://reports/");
    CComBSTR name;
    control_->get_FileName(&name);
    EXPECT_EQ(Text(name), u"Quarterly.rpt");
    EXPECT_EQ(selectedPage(), 10007);
    CComVariant object;
    control_->get_SelectedObject(&object);
    EXPECT_EQ(std::u16string_view(object.bstrVal), u"archive:Quarterly");
    // Every page, including the one without a button, was added and removed exactly once in this
    // run.
    for (const PageScript* page : {&archive, &hidden, &empty, &failing}) {
        EXPECT_EQ(page->count("AddListener"), 1);
        EXPECT_EQ(page->count("RemoveListener"), 1);
    }

    // Saving on a page, the initial page: an existing target asks first.
    archive.exists = true;
    boxes.Clear();
    WhenShown([&](QFileDialog* dialog) {
        EXPECT_TRUE(Button(dialog, 10007)->isChecked());
        EXPECT_TRUE(NameBox(dialog)->isEnabled());
        NameBox(dialog)->setText("Quarterly.rpt");
        boxes.Answer(forms::msg::No);
        Click(dialog, kOk);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].prompt, "\"Quarterly.rpt\" already exists.\nDo you want to replace it?");
        EXPECT_EQ(boxes.Shown()[0].title, "Save As");
        EXPECT_EQ(boxes.Shown()[0].style, forms::msg::YesNo | forms::msg::Exclamation);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(NameBox(dialog)->text(), "Quarterly.rpt");
        boxes.Answer(forms::msg::Yes);
        Click(dialog, kOk);
    });
    CComBSTR saved, folder;
    // The initial page is the client page's id, and pages is 0, so no standard place is requested
    // while the client page still shows first.
    ASSERT_EQ(saveAs(10007, 0, saved, folder), S_OK);
    EXPECT_EQ(Text(saved), u"Quarterly.rpt");
    EXPECT_EQ(Text(folder), u"archive://reports/");
    VARIANT_BOOL overwrite = 0;
    control_->get_Overwrite(&overwrite);
    EXPECT_EQ(overwrite, VARIANT_TRUE);
    EXPECT_EQ(archive.count("OnControlHosted(1)"), 1);

    // The control's final release lets every page go.
    control_.Release();
    for (const PageScript* page : {&archive, &hidden, &empty, &failing})
        EXPECT_EQ(page->count("Dispose"), 1);
}

TEST_F(vaultpickControl, CheckBoxFollowsAValueSetFromAnotherThread)
{
    CComPtr<ISVaultpickChildControl2> box = child();
    box->put_Caption(CComBSTR(u"Keep a copy"));
    bool afterTrue = false, afterJunk = true;
    WhenShown([&](QFileDialog* dialog) {
        auto* check = qobject_cast<QCheckBox*>(Control(dialog, kCheckBox));
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->isVisible());
        EXPECT_FALSE(check->isChecked());
        // The value is set on another thread and joined. Settle then lets the box update on the
        // window's thread. The string "True" turns the box on.
        std::thread([&] { box->put_Value(CComVariant(u"True")); }).join();
        Settle();
        afterTrue = check->isChecked();
        // "maybe" is no boolean, so the box keeps the state that "True" gave it.
        std::thread([&] { box->put_Value(CComVariant(u"maybe")); }).join();
        Settle();
        afterJunk = check->isChecked();
        Click(dialog, kCancel);
    });
    CComBSTR path;
    EXPECT_EQ(open(0x80000, 0x80000, path), S_FALSE);
    EXPECT_TRUE(afterTrue);
    EXPECT_TRUE(afterJunk) << "a value that is no boolean leaves the box as it was";
}

TEST_F(vaultpickControl, RepositoryPageIsMadeForEachRunWithItsFilter)
{
    PageScript& repository = script();
    repository.name = u"Enterprise";
    // The script is registered as the repository page that the control makes for each run. The
    // cookie is revoked at the end of the test.
    const DWORD cookie = RegisterRepositoryPage(repository);
    // The folder clause is always present; clauses for other types are added according to the
    // patterns in the filter string.
    const std::u16string folders =
        u" ( SI_PROGID='QuarzelEnterprise.Folder' OR SI_PROGID='QuarzelEnterprise.FavoritesFolder'";
    const std::u16string report = u" OR SI_PROGID ='QuarzelEnterprise.Report'";
    struct Case {
        const char16_t* setting; // EnterprisePageFilter
        const char16_t* filters;
        std::optional<std::u16string> expected; // none: no filter
    };
    // Working through the cases: "*.rpt" adds the report clause; "(*.rpt)" in a description adds
    // nothing when the pattern is *.txt; "*.RPT;*.car" adds both the report and analysis clauses
    // regardless of case; an empty setting behaves like none; "tRUe" gives a null filter; and any
    // other setting is passed through as given.
    const Case cases[] = {
        {nullptr, u"Reports|*.rpt|All files|*.*", folders + report + u" ) "},
        {nullptr, u"Reports (*.rpt)|*.txt|", folders + u" ) "}, // a description is no pattern
        {nullptr, u"Reports|*.RPT;*.car|",
         folders + report + u" OR SI_PROGID ='QuarzelEnterprise.Analysis' ) "},
        {u"", u"Cubes|*.ccv|",
         folders + u" OR SI_PROGID ='QuarzelEnterprise.CubeView' OR SI_PROGID='QuarzelEnterprise.Cube' ) "},
        {u"tRUe", u"Reports|*.rpt|", std::nullopt},
        {u"SI_NAME='Q'", u"Reports|*.rpt|", u"SI_NAME='Q'"},
    };
    // run counts the runs so far; the repository page's button is 10007 + run because each run
    // makes a new page with the next id.
    LONG run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(com::ToUtf8(c.filters));
        ASSERT_EQ(control_->put_EnterprisePageFilter(c.setting ? CComBSTR(c.setting) : CComBSTR()), S_OK);
        // The flag is reset so each run must set the filter again.
        repository.filterSet = false;
        bool buttonOfThisRun = false;
        WhenShown([&](QFileDialog* dialog) {
            // A new page each run, with the next id.
            buttonOfThisRun = Button(dialog, 10007 + run) != nullptr;
            Click(dialog, kCancel);
        });
        CComBSTR path;
        EXPECT_EQ(open(0x80000, 0x480000, path, c.filters), S_FALSE);
        EXPECT_TRUE(buttonOfThisRun) << run;
        ASSERT_TRUE(repository.filterSet);
        EXPECT_EQ(repository.filterNull, !c.expected);
        if (c.expected)
            EXPECT_EQ(repository.filter, *c.expected);
        // One dispose per run shows that the page made for a run is let go when the run ends.
        EXPECT_EQ(repository.count("Dispose"), ++run);
    }

    // Columns go to the page when it shows more than one, as many as both lists have.
    CComPtr<ISVaultpick_CustomizeEnterprisePage> columns;
    ASSERT_EQ(control_->QueryInterface(ISVaultpick_CustomizeEnterprisePage::iid, columns.out()), S_OK);
    columns->AddColumn(CComBSTR(u"Title"), CComBSTR(u"SI_NAME"));
    columns->AddColumn(CComBSTR(u"Owner"), CComBSTR(u"SI_OWNER"));
    // Columns reach the page only when MultiColumn is true, as "caption=field" pairs in the order
    // they were added.
    for (const bool multi : {false, true}) {
        columns->put_MultiColumn(multi ? VARIANT_TRUE : VARIANT_FALSE);
        repository.columns.clear();
        WhenShown([](QFileDialog* dialog) { Click(dialog, kCancel); });
        CComBSTR path;
        open(0x80000, 0x480000, path);
        EXPECT_EQ(repository.multiColumn, multi);
        const std::vector<std::u16string> expected =
            multi ? std::vector<std::u16string>{u"Title=SI_NAME", u"Owner=SI_OWNER"}
                  : std::vector<std::u16string>{};
        EXPECT_EQ(repository.columns, expected);
        // These runs also make a page each, so run keeps counting them for the listener check
        // below.
        run++;
    }

    // Without the repository bit the initial repository page is no page: nothing is made.
    WhenShown([](QFileDialog* dialog) { Click(dialog, kCancel); });
    CComBSTR path;
    // The initial page 0x400000 is not among the pages 0x80000, so no repository page is made, and
    // AddListener stays at the count of earlier runs.
    EXPECT_EQ(open(0x400000, 0x80000, path), S_FALSE);
    EXPECT_EQ(repository.count("AddListener"), run);
    RevokeRepositoryPage(cookie);
}

TEST_F(vaultpickControl, RepositoryDoubleClicksOpenFoldersAndAcceptReports)
{
    PageScript& repository = script();
    repository.name = u"Enterprise";
    const DWORD cookie = RegisterRepositoryPage(repository);
    SinkScript sink;
    ConnectSink(control_.get(), sink);
    bool afterFolder = false, afterPackage = false;
    WhenShown([&](QFileDialog* dialog) {
        // The initial repository page shows as button 10007, the first client-page id, although
        // its own id is 0x400000.
        EXPECT_TRUE(Button(dialog, 10007)->isChecked()) << "the initial repository page is its own id";
        ASSERT_TRUE(repository.listener);
        CComPtr<ISVaultpickUserPageListenerEx> listener;
        ASSERT_EQ(repository.listener->QueryInterface(ISVaultpickUserPageListenerEx::iid, listener.out()),
                  S_OK);
        // A folder cannot be opened as a document.
        const CComPtr<IDispatch> folder = MakeInfoObject(u"QuarzelEnterprise.Folder");
        repository.selected = CComVariant(folder.get());
        repository.file = u"Sites";
        sink.heard.clear();
        listener->OnSelectionChanged(repository.self, VARIANT_TRUE);
        ASSERT_EQ(sink.heard.size(), 1u);
        // The event reports the page as 0x400000, not as its button id.
        EXPECT_EQ(sink.heard[0].page, 0x400000);
        // A folder cannot be accepted, so the name box stays empty.
        EXPECT_EQ(sink.heard[0].canAccept, VARIANT_FALSE);
        EXPECT_EQ(NameBox(dialog)->text(), "");
        listener->OnDoubleClickedEx(repository.self, CComVariant(folder.get()));
        afterFolder = dialog->isVisible();
        listener->OnDoubleClickedEx(repository.self,
                                    CComVariant(MakeInfoObject(u"quarzelenterprise.objectpackage").get()));
        // Neither the folder nor the package double click closes the dialog; the results are
        // checked after the run.
        afterPackage = dialog->isVisible();

        const CComPtr<IDispatch> report = MakeInfoObject(u"QuarzelEnterprise.Report");
        repository.selected = CComVariant(report.get());
        repository.file = u"Quarterly";
        listener->OnSelectionChanged(repository.self, VARIANT_TRUE);
        EXPECT_EQ(sink.heard.back().canAccept, VARIANT_TRUE);
        EXPECT_EQ(NameBox(dialog)->text(), "Quarterly");
        // Double-clicking a report accepts the dialog, so open returns S_OK without OK being
        // clicked.
        listener->OnDoubleClickedEx(repository.self, CComVariant(report.get()));
        Settle();
    });
    CComBSTR path;
    EXPECT_EQ(open(0x400000, 0x480000, path), S_OK);
    EXPECT_TRUE(afterFolder);
    EXPECT_TRUE(afterPackage);
    EXPECT_EQ(selectedPage(), 0x400000);
    CComPtr<ISDownloadUtil> util;
    EXPECT_EQ(control_->get_DownloadUtil(reinterpret_cast<ISDownloadUtil**>(util.out())), S_OK);
    // A run accepted on the repository page leaves a download utility behind.
    EXPECT_TRUE(util);
    RevokeRepositoryPage(cookie);
}

// A Web folder of a server the suite starts, named by the home's bookmarks.
class vaultpickWebFolders : public vaultpickControl
{
  protected:
    // The server is started once for the suite, and each SetUp checks that it is running.
    static void SetUpTestSuite() { server_.Start("vaultpick-web-folders"); }
    static void TearDownTestSuite() { server_.Stop(); }
    void SetUp() override
    {
        vaultpickControl::SetUp();
        ASSERT_TRUE(server_->Running()) << server_->Failure();
        fs::create_directories(server_->File("/rw/reports"));
        webdav_test::WriteFile(server_->File("/rw/reports/b.rpt"), "report b");
        fs::create_directories(home_ / ".config/gtk-3.0");
        std::ofstream(home_ / ".config/gtk-3.0/bookmarks")
            << "dav" << server_->Url("/rw/reports/").substr(4) << " Reports\n";
    }
    static webdav_test::SuiteServer server_;
};
webdav_test::SuiteServer vaultpickWebFolders::server_;

TEST_F(vaultpickWebFolders, ADocumentChosenThereIsDownloadedByTheUtilityOfItsPage)
{
    WhenShown([](QFileDialog* dialog) {
        EXPECT_TRUE(Button(dialog, kWebFolders)->isChecked());
        // Typing "reports/" with OK enters the folder, and "b" with OK then chooses b.rpt there.
        for (const char* typed : {"reports/", "b"}) {
            NameBox(dialog)->setText(typed);
            Click(dialog, kOk);
            // A Web folder is read off the window's thread, under its progress row.
            for (int i = 0; i < 6000; ++i) {
                auto* progress = dialog->findChild<QWidget*>(QStringLiteral("webReadProgress"));
                if (!progress || !progress->isVisible())
                    break;
                QApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    });
    CComBSTR path;
    // The run starts on Web Folders (0x200000), with the pages 0x280000, Web Folders together with
    // My Documents.
    ASSERT_EQ(open(0x200000, 0x280000, path), S_OK);
    EXPECT_EQ(com::ToUtf8(Text(path)), server_->Url("/rw/reports/b.rpt"));
    EXPECT_EQ(selectedPage(), 0x200000);
    CComPtr<ISDownloadUtil> util;
    ASSERT_EQ(control_->get_DownloadUtil(reinterpret_cast<ISDownloadUtil**>(util.out())), S_OK);
    ASSERT_TRUE(util);
    const fs::path local = fs::path(folder_) / "b.rpt";
    CComVariant address(Text(path));
    // The utility downloads the chosen URL to a local file, whose content matches what the server
    // holds.
    ASSERT_EQ(util->DownloadFile(address, CComBSTR(local.u16string())), S_OK);
    EXPECT_EQ(webdav_test::ReadFile(local.string()), "report b");

    // Other pages have no utility.
    WhenShown([](QFileDialog* dialog) {
        NameBox(dialog)->setText("Plan.rpt");
        Click(dialog, kOk);
    });
    ASSERT_EQ(open(0x80000, 0x280000, path), S_OK);
    EXPECT_EQ(selectedPage(), 0x80000);
    util.Release();
    EXPECT_EQ(control_->get_DownloadUtil(reinterpret_cast<ISDownloadUtil**>(util.out())), S_OK);
    // After a run ending on My Documents, get_DownloadUtil succeeds but returns a null utility.
    EXPECT_FALSE(util);
}

// Whatever page comes first, the dialog opens within the screen with its buttons in reach,
// and the Web list's columns are as wide as their texts, as the dialog's own list's are.
TEST_F(vaultpickWebFolders, EveryFirstPageOpensWithinTheScreenWithColumnsFittingTheirTexts)
{
    const QString longName = QStringLiteral("Quarterly results of the northern region, second half.rpt");
    webdav_test::WriteFile(server_->File("/rw/reports/" + longName.toStdString()), "long");
    // Each of these pages is tried first in turn: Web Folders, History, My Documents and Desktop.
    for (const LONG first : {LONG(0x200000), LONG(0x20000), LONG(0x80000), LONG(0x40000)}) {
        SCOPED_TRACE(first);
        bool shown = false;
        WhenShown([&](QFileDialog* dialog) {
            shown = true;
            const QRect screen = dialog->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(dialog->frameGeometry()))
                << dialog->frameGeometry().width() << " x " << dialog->frameGeometry().height() << " on "
                << screen.width() << " x " << screen.height();
            EXPECT_LT(dialog->width(), screen.width());
            for (int id : {kOk, kCancel}) {
                QWidget* button = Control(dialog, id);
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isVisible()) << id;
                EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))) << id;
            }
            // Column widths are only checked when Web Folders is the first page.
            if (first != 0x200000)
                return;
            NameBox(dialog)->setText("reports/");
            Click(dialog, kOk);
            auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("webFolderList"));
            ASSERT_NE(list, nullptr);
            // The loop waits until the list shows at least two rows, b.rpt and the long name.
            for (int i = 0; i < 6000 && list->topLevelItemCount() < 2; ++i) {
                QApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const QList<QTreeWidgetItem*> rows = list->findItems(longName, Qt::MatchExactly);
            ASSERT_EQ(rows.size(), 1);
            const QFontMetrics metrics(list->font());
            // Column 0 must fit the text plus the icon in front of it.
            EXPECT_GE(list->columnWidth(0), metrics.horizontalAdvance(longName) + list->iconSize().width());
            EXPECT_GE(list->columnWidth(1), metrics.horizontalAdvance(rows[0]->text(1)));
            // For a person to look at, under a real display (see Screenshots below).
            if (const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS"); !target.isEmpty())
                dialog->grab().save(target + QStringLiteral("/vaultpick_web_folders_first.png"));
        });
        CComBSTR path;
        EXPECT_EQ(open(first, 0x3E0000, path), S_FALSE);
        EXPECT_TRUE(shown);
    }
}

// Opened on Web Folders and switched to My Documents, the dialog takes the width it opens
// with on My Documents, where every column of its own list reads whole.
TEST_F(vaultpickWebFolders, SwitchedToMyDocumentsTheDialogTakesTheWidthItOpensWithThere)
{
    // widths[0] comes from opening on My Documents, and widths[1] from switching to My Documents
    // after opening on Web Folders.
    int widths[2] = {0, 0};
    for (const LONG first : {LONG(0x80000), LONG(0x200000)}) {
        SCOPED_TRACE(first);
        WhenShown([&](QFileDialog* dialog) {
            if (first == 0x200000) {
                EXPECT_TRUE(Button(dialog, kWebFolders)->isChecked());
                Click(dialog, kMyDocuments);
            }
            // The folder is listed (off the window's thread) before the dialog is measured.
            for (int i = 0; i < 100; ++i) {
                Settle();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // The bool index maps false to 0 and true to 1.
            widths[first == 0x200000] = dialog->width();
        });
        CComBSTR path;
        EXPECT_EQ(open(first, 0x3E0000, path), S_FALSE);
    }
    EXPECT_GT(widths[0], 0);
    EXPECT_EQ(widths[1], widths[0]);
}

// Pictures of the dialog with a client page hosted, in English and in Italian, for a person
// to look at. Only when TESMOCAD_SCREENSHOTS names a folder (under a real display, e.g.
// xvfb-run with QT_QPA_PLATFORM=xcb).
TEST_F(vaultpickControl, Screenshots)
{
    const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS is not set";
    for (const char* language : {"en", "it"}) {
        const bool italian = std::string(language) == "it";
        setenv("LC_ALL", italian ? "it_IT.UTF-8" : "C", 1);
        // Each language gets its own module copy; only the Italian copy carries the satellite
        // file.
        installCopy(VAULTPICK_MODULE, std::string("module-") + language,
                    italian ? std::vector<std::string>{VAULTPICK_SATELLITE} : std::vector<std::string>{});
        CComPtr<ISVaultpickEx> control;
        ASSERT_EQ(CoCreateInstance(CLSID_Vaultpick, nullptr, CLSCTX_INPROC_SERVER, ISVaultpickEx::iid,
                                   reinterpret_cast<void**>(control.out())),
                  S_OK);
        PageScript& page = script();
        page.name = italian ? u"Archivio progetti" : u"Project archive";
        LONG id = 0;
        control->AddPage(MakePage(page).get(), &id);
        CComPtr<ISVaultpickChildControl> box;
        control->get_ChildControl(vkVaultpickCheckBox,
                                  reinterpret_cast<ISVaultpickChildControl**>(box.out()));
        box->put_Caption(CComBSTR(italian ? u"Incorpora i dati" : u"Embed data"));
        WhenShown([&](QFileDialog* dialog) {
            dialog->resize(900, 560);
            Click(dialog, int(id));
            page.file = u"Quarterly.rpt";
            page.listener->OnSelectionChanged(page.self, VARIANT_TRUE);
            Settle();
            dialog->grab().save(target +
                                QStringLiteral("/vaultpick_page_%1.png").arg(QLatin1String(language)));
            Click(dialog, kMyDocuments);
            Settle();
            dialog->grab().save(target +
                                QStringLiteral("/vaultpick_places_%1.png").arg(QLatin1String(language)));
            Click(dialog, kCancel);
        });
        CComBSTR docName, folder;
        // The title is null here and the result is not checked, since the test only takes
        // pictures.
        control->SaveAs(0, nullptr, CComBSTR(u"Reports|*.rpt|"), CComBSTR(u"rpt"), nullptr,
                        CComBSTR(documents_.u16string()), 1, 0, 0x80000, 0x3E0000, &docName, &folder);
    }
    // LC_ALL is left set to C rather than restored to its earlier value.
    setenv("LC_ALL", "C", 1);
}

TEST_F(vaultpickControl, PageOptionsDecideTheToolbarAndNoPageIsLeftOutOfTheBar)
{
    // These are the ids of the toolbar's Details and New Folder buttons.
    constexpr int kNewFolder = 40962, kDetails = 40964;
    // Pages enough for more buttons than the bar has room for: it scrolls.
    std::vector<PageScript*> pages;
    // Twelve pages get ids 10007 to 10018, more than the bar has room for, so it has to scroll.
    for (int i = 0; i < 12; ++i) {
        pages.push_back(&script());
        pages.back()->name = u"Page " + std::u16string(1, char16_t(u'A' + i));
        addPage(*pages.back());
    }
    struct Case {
        bool save;
        LONG options;
        bool details, newFolder;
    } cases[] = {
        {false, 0, false, false}, {true, 0, false, false}, {true, 3, true, true}, {false, 3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.save) + " " + std::to_string(c.options));
        pages[11]->options = c.options;
        // The log is cleared so that the CreateFolder count covers this run only.
        pages[11]->log.clear();
        WhenShown([&](QFileDialog* dialog) {
            for (int id = 10007; id < 10019; ++id)
                EXPECT_NE(Button(dialog, id), nullptr) << id;
            // 10018 is the last page, pages[11], which is reachable only by scrolling the bar.
            Click(dialog, 10018);
            EXPECT_EQ(Control(dialog, kDetails)->isEnabled(), c.details);
            EXPECT_EQ(Control(dialog, kNewFolder)->isEnabled(), c.newFolder);
            // Clicking a disabled button does nothing, so CreateFolder is logged only in the run
            // where New Folder is enabled.
            Click(dialog, kNewFolder);
            Click(dialog, kCancel);
        });
        CComBSTR first, second;
        if (c.save)
            saveAs(0x80000, 0x80000, first, second);
        else
            open(0x80000, 0x80000, first);
        EXPECT_EQ(pages[11]->count("CreateFolder"), c.newFolder ? 1 : 0);
    }
}
} // namespace
