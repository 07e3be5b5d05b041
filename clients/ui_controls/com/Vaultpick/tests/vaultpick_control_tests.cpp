// The file dialog control driven as a report client drives it: created by its ProgID, its
// dialog walked offscreen by a script that plays the user (places, pages, the check box,
// OK and Cancel), with client pages and the repository page as stand-ins, in a home of
// the test's own.
#include "module_copy.h"
#include "vaultpick_pages.h"

#include "dav_server.h"

#include "com/error_info.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/utf.h"
#include "com/variant.h"
#include "forms/testing.h"
#include "uilib/control/control_host.h"
#include "uilib/control/window_handle.h"
#include "uilib/control_id.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <deque>
#include <functional>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using namespace vaultpick_test;

constexpr int kOk = 1, kCancel = 2, kFileNameBox = 1152, kFileTypeCombo = 1136, kFileListArea = 1121,
              kCheckBox = 4353, kDesktop = 10003, kMyDocuments = 10004, kWebFolders = 10006;

void Settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Plays the user once the control's dialog is shown; a dialog the script leaves open is
// cancelled, so a failing script cannot hang the test.
void WhenShown(std::function<void(QFileDialog*)> script)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, script = std::move(script)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        Settle();
        script(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start();
}

QWidget* Control(QWidget* dialog, int id) { return uilib::FindControl(dialog, id); }
QAbstractButton* Button(QWidget* dialog, int id) { return qobject_cast<QAbstractButton*>(Control(dialog, id)); }
QLineEdit* NameBox(QWidget* dialog) { return qobject_cast<QLineEdit*>(Control(dialog, kFileNameBox)); }
void Click(QWidget* dialog, int id)
{
    QAbstractButton* button = Button(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
    Settle();
}

std::u16string Text(const CComBSTR& text) { return std::u16string(text.view()); }

class vaultpickControl : public ModuleCopyTest
{
  protected:
    void SetUp() override
    {
        ModuleCopyTest::SetUp();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        home_ = fs::path(folder_) / "home";
        documents_ = home_ / "Documents";
        fs::create_directories(documents_);
        fs::create_directories(home_ / "Desktop");
        std::ofstream(documents_ / "Plan.rpt") << "plan";
        setenv("HOME", home_.c_str(), 1);
        installCopy(VAULTPICK_MODULE, "module", {});
        ASSERT_EQ(CoCreateInstance(CLSID_Vaultpick, nullptr, CLSCTX_INPROC_SERVER, ISVaultpickEx::iid,
                                   reinterpret_cast<void**>(control_.out())),
                  S_OK);
    }
    void TearDown() override
    {
        control_.Release();
        Settle();
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        ModuleCopyTest::TearDown();
    }

    CComPtr<ISVaultpickChildControl2> child()
    {
        CComPtr<ISVaultpickChildControl> first;
        EXPECT_EQ(control_->get_ChildControl(vkVaultpickCheckBox, reinterpret_cast<ISVaultpickChildControl**>(first.out())),
                  S_OK);
        CComPtr<ISVaultpickChildControl2> second;
        if (first)
            first->QueryInterface(ISVaultpickChildControl2::iid, second.out());
        return second;
    }
    LONG addPage(PageScript& script)
    {
        LONG id = 0;
        EXPECT_EQ(control_->AddPage(MakePage(script).get(), &id), S_OK);
        return id;
    }
    // `path` keeps what it held unless the run gives a path.
    HRESULT open(LONG initialPage, LONG pages, CComBSTR& path, const char16_t* filters = u"Reports|*.rpt|All files|*.*")
    {
        BSTR chosen = path.Detach();
        const HRESULT hr = control_->Open(0, CComBSTR(u"Open report"), CComBSTR(filters), CComBSTR(u"rpt"), nullptr,
                                          CComBSTR(documents_.u16string()), 1, 0, initialPage, pages, &chosen);
        path.Attach(chosen);
        return hr;
    }
    HRESULT saveAs(LONG initialPage, LONG pages, CComBSTR& name, CComBSTR& folder)
    {
        return control_->SaveAs(0, CComBSTR(u"Save report"), CComBSTR(u"Reports|*.rpt|All files|*.*"),
                                CComBSTR(u"rpt"), nullptr, CComBSTR(documents_.u16string()), 1, 0, initialPage,
                                pages, &name, &folder);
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
        scripts_.emplace_back();
        return scripts_.back();
    }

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
    } cases[] = {{u"Open", 1}, {u"SaveAs", 2}, {u"SelectedPageID", 8}, {u"DownloadUtil", 23}, {u"ChildControl", 30}};
    for (const Case& c : cases) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = 0;
        ASSERT_EQ(dispatch->GetIDsOfNames(IID{}, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, c.id) << com::ToUtf8(c.name);
    }
    CComPtr<ISVaultpickChildControl> none;
    EXPECT_EQ(control_->get_ChildControl(0, reinterpret_cast<ISVaultpickChildControl**>(none.out())), E_NOTIMPL);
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
    EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &larger), E_FAIL);

    // A second run while one is showing is refused with its message; Cancel answers S_FALSE.
    HRESULT second = S_OK;
    std::u16string message;
    WhenShown([&](QFileDialog* dialog) {
        CComBSTR ignored;
        second = open(0x80000, 0x80000, ignored);
        CComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, &info) == S_OK && info) {
            CComBSTR description;
            info->GetDescription(&description);
            message = Text(description);
        }
        Click(dialog, kCancel);
    });
    CComBSTR path(u"untouched");
    EXPECT_EQ(open(0x80000, 0x80000, path), S_FALSE);
    EXPECT_EQ(Text(path), u"untouched");
    EXPECT_EQ(second, E_FAIL);
    EXPECT_EQ(message, u"Dialog has already been showing.");
}

TEST_F(vaultpickControl, SaveAsRoadOnStandardPlacesAndAClientPage)
{
    forms::testing::ScriptedMessageBoxes boxes;
    SinkScript sink;
    ConnectSink(control_.get(), sink);
    PageScript& page = script();
    page.name = u"Project archive";
    EXPECT_EQ(addPage(page), 10007);
    CComPtr<ISVaultpickChildControl2> box = child();
    ASSERT_TRUE(box);
    box->put_Caption2(0x80000, CComBSTR(u"Embed data"));
    box->put_Value(CComVariant(false));

    WhenShown([&](QFileDialog* dialog) {
        EXPECT_TRUE(Button(dialog, kDesktop)->isChecked());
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
        page.listener->OnSelectionChanged(MakePage(stranger).get(), VARIANT_TRUE); // not a page of the control
        EXPECT_EQ(sink.heard.size(), 1u);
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
        dialog->selectNameFilter(dialog->nameFilters().at(1));
        emit dialog->filterSelected(dialog->nameFilters().at(1));
        check->click();
        NameBox(dialog)->setText("Plan.rpt");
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
    ASSERT_EQ(saveAs(0x40000, 0x3E0000, name, folder), S_OK);
    EXPECT_EQ(Text(name), u"Plan.rpt");
    EXPECT_EQ(Text(folder), documents_.u16string());
    EXPECT_EQ(Text(pathName()), documents_.u16string());
    EXPECT_EQ(selectedPage(), 0x80000);
    LONG filter = 0;
    control_->get_SelectedFilterIndex(&filter);
    EXPECT_EQ(filter, 2);
    VARIANT_BOOL overwrite = 0, readOnly = -1;
    control_->get_Overwrite(&overwrite);
    control_->get_ReadOnly(&readOnly);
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
    EXPECT_EQ(open(0x80000, 0x3E0000, again), S_FALSE);
    EXPECT_EQ(Text(pathName()), documents_.u16string());
    EXPECT_EQ(selectedPage(), 0x80000);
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
    hidden.icon = false; // no button, but still a listener
    PageScript& empty = script();
    empty.name = u"No control";
    empty.control = false;
    PageScript& failing = script();
    failing.name = u"Failing";
    failing.controlResult = E_ACCESSDENIED;
    EXPECT_EQ(addPage(archive), 10007);
    EXPECT_EQ(addPage(hidden), 10008);
    EXPECT_EQ(addPage(empty), 10009);
    EXPECT_EQ(addPage(failing), 10010);

    WhenShown([&](QFileDialog* dialog) {
        EXPECT_NE(Button(dialog, 10007), nullptr);
        EXPECT_EQ(Button(dialog, 10008), nullptr);
        Click(dialog, 10007);
        auto* host = dialog->findChild<uilib::ControlHost*>(QStringLiteral("pageHost10007"));
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->isVisible());
        EXPECT_NE(host->findChild<QListWidget*>(QStringLiteral("pageList")), nullptr);
        EXPECT_EQ(archive.host, uilib::HandleOfWindow(host));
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
        archive.listener->OnSelectionChanged(archive.self, VARIANT_TRUE);
        EXPECT_EQ(NameBox(dialog)->text(), "Quarterly.rpt");
        Click(dialog, kOk);
    });
    CComBSTR path;
    ASSERT_EQ(open(0x80000, 0x80000, path), S_OK);
    EXPECT_EQ(Text(path), u"archive://reports/");
    CComBSTR name;
    control_->get_FileName(&name);
    EXPECT_EQ(Text(name), u"Quarterly.rpt");
    EXPECT_EQ(selectedPage(), 10007);
    CComVariant object;
    control_->get_SelectedObject(&object);
    EXPECT_EQ(std::u16string_view(object.bstrVal), u"archive:Quarterly");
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
        std::thread([&] { box->put_Value(CComVariant(u"True")); }).join();
        Settle();
        afterTrue = check->isChecked();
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
} // namespace
