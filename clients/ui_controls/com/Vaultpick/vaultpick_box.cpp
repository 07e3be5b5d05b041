/*
 * Runs one open or save run of the file dialog, with client pages added to the places bar.
 * Choosing a page hides the file list and shows the page's control in a lazily made host. From
 * then on OK, the view buttons, the new-folder button and the check-box caption consult the active
 * page instead of the base dialog. The first folder change runs the initial command once,
 * selecting the initial page or place. OnViewModeChanged brings the list, combos and toolbar into
 * line with viewMode_ and activePageId_. A page's OK rejects the dialog and sets
 * closedThroughPage_, which DoModal turns into kOk; the Result methods then read from the page
 * while one is active.
 */
#include "vaultpick_box.h"

#include "cs/cs_system.h"
#include "cs/cs_text.h"
#include "cs/desktop_places.h"
#include "cs/filedialog/dialog_ids.h"
#include "cs/filedialog/layout_helpers.h"
#include "cs/filedialog/places_bar.h"
#include "cs/filedialog/web_folder_view.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/variant.h"
#include "forms/dialogs.h"
#include "uilib/control/control_host.h"
#include "uilib/control/run_modal.h"
#include "uilib/control/window_handle.h"
#include "uilib/control_id.h"
#include "uilib/gdi/device.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

using namespace vaultpick_ids;

namespace
{
constexpr UINT kEnterFileName = 105;
constexpr UINT kOpenTitle = 4425;
constexpr UINT kSaveAsTitle = 4426;
constexpr UINT kReplaceQuestion = 4097;
constexpr int kUnusedToolbarCommand = 40971; // a toolbar command the dialog here does not have
constexpr int kViewMenuCommand = 40970;
constexpr LONG kChildCheckBox = 4353;
constexpr LONG kEnterprisePage = 0x400000;
constexpr const char16_t* kSourceFile = u"ssvaultpickbox";

QString Text(UINT id)
{
    return QString::fromStdU16String(cs::LoadCodeText(id));
}
QString FromBstr(BSTR text)
{
    // A null BSTR gives an empty string; the length comes from SysStringLen, so embedded nulls are
    // kept.
    return text ? QString::fromUtf16(text, SysStringLen(text)) : QString();
}

// A page call's failure as the library's error, with the page's error information.
[[noreturn]] void Raise(HRESULT hr, IUnknown* page, int line)
{
    ThrowComErrorAt(kSourceFile, line, MakeComError(hr, ISVaultpickUserPageInfo::iid, page));
}

void ShowError(const QString& caption, const _com_error& error)
{
    // The std::u16string keeps the title's storage alive for the pointer passed on the next line.
    const std::u16string title = caption.toStdU16String();
    ShowErrorMessageBox(nullptr, title.c_str(), error);
}

// The places command that shows a page or standard place first.
int InitialCommand(LONG page)
{
    // Example: 0x80000 gives kMyDocuments. A negative value gives 0x10000, which is also
    // selectedPageId_'s default. Any other value, such as a client page id, is returned as the
    // command itself, so OnCommand finds its entry.
    switch (page) {
    case 0x20000:
        return kHistory;
    case 0x40000:
        return kDesktop;
    case 0x80000:
        return kMyDocuments;
    case 0x100000:
        return kFavorites;
    case 0x200000:
        return kWebFolders;
    default:
        return page < 0 ? 0x10000 : int(page);
    }
}

// The special folder of a standard page, -1 for other pages.
int SpecialFolderOf(LONG page)
{
    // 0x200000 has no folder here, so SetInitialPage leaves the initial folder unchanged for it.
    switch (page) {
    case 0x20000:
        return desktop_places::History;
    case 0x40000:
        return desktop_places::Desktop;
    case 0x80000:
        return desktop_places::Documents;
    case 0x100000:
        return desktop_places::Favorites;
    default:
        return -1;
    }
}

QAbstractButton* ButtonOf(QWidget* dialog, int id)
{
    return qobject_cast<QAbstractButton*>(uilib::FindControl(dialog, id));
}

void Enable(QWidget* dialog, int id, bool enabled)
{
    // A missing control is skipped, so toolbar updates work on dialogs without that button.
    if (QWidget* control = uilib::FindControl(dialog, id))
        control->setEnabled(enabled);
}
} // namespace

SSVaultpickBox::SSVaultpickBox(VaultpickBoxOwner& owner, bool openDialog, const QString& defaultExtension,
                               const QString& initialFileName, DWORD flags, const QString& filterList,
                               const QString& initialFolder, QWidget* ownerWindow, DWORD placesMask,
                               UserPageList& pages)
    // A save dialog without flags of the client's asks before overwriting and hides the
    // read-only box; its path and file need not exist.
    : CSVaultpick(openDialog, defaultExtension, initialFileName,
                  flags == 0 && !openDialog ? (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY) : flags,
                  // Clients write the list with or without its closing "|"; the last pair counts
                  // either way.
                  filterList.isEmpty() || filterList.endsWith(u'|') ? filterList : filterList + u'|',
                  ownerWindow, placesMask),
      owner_(owner), pages_(pages)
{
    // Clears the must-exist bits from flags_, the base's copy, only in the default save case; a
    // client's explicit flags are kept as given.
    if (flags == 0 && !openDialog)
        flags_ &= ~(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    // overwrite_ starts as the prompt flag; OnOK sets it again on every OK.
    overwrite_ = (flags_ & OFN_OVERWRITEPROMPT) != 0;
    SetInitialFolder(initialFolder);
}

SSVaultpickBox::~SSVaultpickBox()
{
    // The hosts (and the page controls in them) go with the dialog while this box still is.
    webView_.reset();
    for (auto& view : listViews_)
        view.reset();
    delete dialog_;
    dialog_ = nullptr;
    // The page list outlives this box, so each entry drops the handle of a host window that was
    // deleted with the dialog.
    for (UserPageEntry& entry : pages_)
        entry.host = 0;
}

void SSVaultpickBox::SetInitialPage(LONG id)
{
    // The id is recorded even when it is not a standard page; a client page id is selected later
    // through RunInitialCommand.
    selectedPageId_ = id;
    const int folder = SpecialFolderOf(id);
    if (folder < 0)
        return;
    std::u16string path;
    // Only the four standard pages with a special folder reach here; an empty path leaves the
    // constructor's initial folder in place.
    cs::GetSpecialFolderPath(folder, path);
    initialFolderText_ = QString::fromStdU16String(path);
    if (!initialFolderText_.isEmpty())
        SetInitialFolder(initialFolderText_);
}

// Returns the first entry with the id, or null; callers treat Entry(activePageId_) being null as
// the base dialog showing.
UserPageEntry* SSVaultpickBox::Entry(LONG id)
{
    for (UserPageEntry& entry : pages_)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

QString SSVaultpickBox::DialogTitle() const
{
    // Before the dialog exists, the base's title_ is used.
    return dialog_ ? dialog_->windowTitle() : title_;
}

// --- Places and commands ----------------------------------------------------------------------

void SSVaultpickBox::BuildPlacesButtons()
{
    // Standard buttons are added first, so page buttons follow them.
    CSVaultpick::BuildPlacesButtons();
    // Every page with a name and an icon gets a button; the bar scrolls when they are many.
    for (const UserPageEntry& entry : pages_) {
        CComPtr<IPictureDisp> icon;
        CComBSTR name;
        // A page whose icon or name cannot be read, or whose icon is null, gets no button and
        // cannot be chosen from the bar.
        if (FAILED(entry.page->get_Icon(reinterpret_cast<IPictureDisp**>(icon.out()))) ||
            FAILED(entry.page->get_PageName(&name)) || !icon)
            continue;
        CComPtr<IPicture> picture;
        OLE_HANDLE handle = 0;
        if (FAILED(icon->QueryInterface(IPicture::iid, reinterpret_cast<void**>(picture.out()))) ||
            FAILED(picture->get_Handle(&handle)) || handle == 0)
            continue;
        // A zero handle or a null image also skips the page.
        const QImage image = uilib::IconImage(handle);
        if (image.isNull())
            continue;
        const QString text = FromBstr(name);
        // The page id becomes the button's command, which OnCommand recognizes through Entry; the
        // name serves as both label and tooltip.
        places_->AddButton(int(entry.id), QIcon(QPixmap::fromImage(image)), text, text, -1);
    }
}

void SSVaultpickBox::OnFolderChange()
{
    CSVaultpick::OnFolderChange();
    // Folder changes redo the toolbar, so buttons the base sets for the folder are set again for
    // the page while one is shown.
    if (activePageId_)
        SetToolbarForPage();
    // The flag makes only the first folder change run the initial command.
    if (!initialCommandDone_) {
        initialCommandDone_ = true;
        RunInitialCommand();
    }
}

void SSVaultpickBox::RunInitialCommand()
{
    // As if the user chose the initial page or place; then, once shown, the pending name.
    OnCommand(InitialCommand(selectedPageId_));
    // Deferred to the event loop so it runs after the command's effects; with the dialog as
    // context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, dialog_, [this] {
        auto* box = qobject_cast<QLineEdit*>(uilib::FindControl(dialog_, kFileNameBox));
        // The pending name only fills an empty box, and it is cleared once used, so it is applied
        // at most once.
        if (!pendingFileName_.isEmpty() && box && box->text().isEmpty()) {
            box->setText(pendingFileName_);
            pendingFileName_.clear();
        }
        // The controls are brought into line with the view mode even when there is no pending
        // name.
        OnViewModeChanged();
    });
}

void SSVaultpickBox::OnCommand(int command)
{
    // A client page id selects the page and never reaches the base.
    if (Entry(command)) {
        SelectUserPage(command);
        return;
    }
    // Commands from kHistory through kWebFolders first leave any active page, so the base handles
    // them with its own view.
    if (command >= kHistory && command <= kWebFolders)
        SelectPage(0);
    CSVaultpick::OnCommand(command);
}

void SSVaultpickBox::SelectUserPage(LONG id)
{
    const int previous = places_->CheckedCommand();
    // Clicking the page that is already checked only re-asserts the check.
    if (previous == id) {
        places_->Check(id);
        return;
    }
    // The old mode is kept so that a page that fails to show can restore it.
    const int previousMode = viewMode_;
    SetViewMode(UserPageView);
    places_->Check(id);
    if (SelectPage(id)) {
        OnViewModeChanged();
        return;
    }
    // On failure the previous button and mode come back.
    if (previous) {
        places_->Check(previous);
        SetViewMode(previousMode);
        OnViewModeChanged();
        return;
    }
    // Nothing was shown before: My Documents.
    SetViewMode(ShellView);
    places_->Check(0);
    std::u16string path;
    // Navigation happens only when the folder path is found, and the button is checked only when
    // the bar has one.
    if (cs::GetSpecialFolderPath(desktop_places::Documents, path))
        NavigateTo(QString::fromStdU16String(path));
    if (places_->Button(kMyDocuments))
        places_->Check(kMyDocuments);
    OnViewModeChanged();
}

bool SSVaultpickBox::SelectPage(LONG id)
{
    // Reselecting the active id, including 0 when no page is active, succeeds without doing
    // anything.
    if (id == activePageId_)
        return true;
    const LONG oldId = activePageId_;
    // Set before showing the page and restored if the page cannot be shown.
    activePageId_ = id;
    UserPageEntry* entry = Entry(id);
    UserPageEntry* old = Entry(oldId);
    if (entry) {
        if (!ShowPage(*entry, true)) {
            activePageId_ = oldId;
            return false;
        }
        LONG options = 0;
        // A failing get_Options leaves options at 0, so the page is treated as unable to show
        // details.
        entry->page->get_Options(&options);
        // An open pane is closed into the list view, since pages only hear list or details.
        if (paneShown_)
            SwitchToListView();
        // Details is passed on only when the page says it can show them; otherwise the dialog
        // falls back to the list, and the page is not told.
        if (currentView_ != kPageDetailsView)
            entry->page->OnViewChanged(kPageListView);
        else if (options & vkVaultpickPageCanShowDetails)
            entry->page->OnViewChanged(kPageDetailsView);
        else
            SwitchToListView();
    }
    // The old page's host is hidden only after the new one is shown, so a failure leaves the old
    // page visible.
    if (old)
        ShowPage(*old, false);
    // open_ is passed as fileNameChanged: in an open dialog the page's name fills the box, while a
    // save dialog keeps the typed name.
    if (entry)
        PageSelectionChanged(*entry, open_);
    if (id != 0)
        SetViewMode(UserPageView);
    return true;
}

bool SSVaultpickBox::ShowPage(UserPageEntry& entry, bool show)
{
    // The host is found from the entry's stored handle; null means it was not made yet for this
    // dialog.
    auto* host = dynamic_cast<uilib::ControlHost*>(uilib::WindowOfHandle(entry.host));
    // Hiding a page that has no host counts as success.
    if (!show) {
        if (host)
            host->hide();
        return true;
    }
    try {
        if (!host) {
            CComPtr<IUnknown> control;
            if (const HRESULT hr =
                    entry.page->get_ActiveXControl(reinterpret_cast<IUnknown**>(control.out()));
                FAILED(hr))
                Raise(hr, entry.page.get(), __LINE__);
            // A page with no control cannot be shown; this shows no message.
            if (!control)
                return false;
            // Made hidden and parented to the dialog, so deleting the dialog deletes it too.
            auto* made = new uilib::ControlHost(dialog_);
            made->setObjectName(QStringLiteral("pageHost%1").arg(entry.id));
            made->hide();
            // On attach failure the host is deleted before throwing, so no half-made host stays in
            // the dialog.
            if (const HRESULT hr = made->AttachControl(control.get()); FAILED(hr)) {
                delete made;
                ThrowComErrorAt(kSourceFile, __LINE__, MakeComError(hr, IOleObject::iid, control.get()));
            }
            filedialog_layout::PlaceBeside(uilib::FindControl(dialog_, kFileListArea), made);
            // hosts_ holds QPointers, which become null when the dialog deletes the hosts.
            hosts_.push_back(made);
            host = made;
            // The handle is stored before OnControlHosted. If that call fails, the host stays, and
            // a later ShowPage reuses it without calling OnControlHosted again.
            entry.host = uilib::HandleOfWindow(host);
            if (const HRESULT hr = entry.page->OnControlHosted(entry.host, open_ ? vkVaultpickModeOpen
                                                                                 : vkVaultpickModeSaveAs);
                FAILED(hr))
                Raise(hr, entry.page.get(), __LINE__);
        }
    } catch (const _com_error& error) {
        // Any page error is shown and reported as false, so the caller keeps the previous page.
        ShowError(DialogTitle(), error);
        return false;
    }
    host->show();
    host->setFocus();
    return true;
}

// --- Views and toolbar ------------------------------------------------------------------------

void SSVaultpickBox::SwitchToListView()
{
    // Records the view and checks the list button before the base switch; the page is not told
    // here.
    currentView_ = kPageListView;
    if (QAbstractButton* list = ButtonOf(dialog_, vaultpick_ids::kListView))
        list->setChecked(true);
    CSVaultpick::OnListView();
}

void SSVaultpickBox::TellPageView(LONG view)
{
    // With no active page only currentView_ changes, and a page selected later starts in that
    // view.
    if (UserPageEntry* entry = Entry(activePageId_))
        entry->page->OnViewChanged(view);
    currentView_ = view;
}

// The view buttons tell the page first; the panes show the list beside them.
void SSVaultpickBox::OnListView()
{
    TellPageView(kPageListView);
    CSVaultpick::OnListView();
}

void SSVaultpickBox::OnDetailsView()
{
    TellPageView(kPageDetailsView);
    CSVaultpick::OnDetailsView();
}

void SSVaultpickBox::OnPropertiesPane()
{
    TellPageView(kPageListView);
    CSVaultpick::OnPropertiesPane();
}

void SSVaultpickBox::OnPreviewPane()
{
    TellPageView(kPageListView);
    CSVaultpick::OnPreviewPane();
}

void SSVaultpickBox::SetToolbarForPage()
{
    UserPageEntry* entry = Entry(activePageId_);
    if (!entry)
        return;
    LONG options = 0;
    entry->page->get_Options(&options);
    // Up-one-level and the other command are always off for pages, as are both panes. New folder
    // is on only in save dialogs of pages that can create folders. Details and the view menu
    // follow the page's details option.
    Enable(dialog_, kUpOneLevel, false);
    Enable(dialog_, kUnusedToolbarCommand, false);
    Enable(dialog_, kNewFolder, !open_ && (options & vkVaultpickPageCanCreateFolder));
    Enable(dialog_, vaultpick_ids::kDetailsView, options & vkVaultpickPageCanShowDetails);
    Enable(dialog_, kViewMenuCommand, options & vkVaultpickPageCanShowDetails);
    Enable(dialog_, kPropertiesPane, false);
    Enable(dialog_, kPreviewPane, false);
}

bool SSVaultpickBox::OnNewFolder()
{
    UserPageEntry* entry = Entry(activePageId_);
    // Returning false hands the command to the base: in an open dialog, or when no page is active.
    if (open_ || !entry)
        return false;
    LONG options = 0;
    entry->page->get_Options(&options);
    // Returning true while doing nothing keeps the base from making a folder in the hidden file
    // list.
    if (!(options & vkVaultpickPageCanCreateFolder))
        return true; // swallowed
    try {
        if (const HRESULT hr = entry->page->CreateFolder(); FAILED(hr))
            Raise(hr, entry->page.get(), __LINE__);
    } catch (const _com_error& error) {
        // A failure is shown, and the command still counts as handled.
        ShowError(DialogTitle(), error);
    }
    return true;
}

void SSVaultpickBox::ShowPageNameCombo(bool shown)
{
    QWidget* folderCombo = uilib::FindControl(dialog_, kFolderCombo);
    // Created once and disabled, so it only displays the page name.
    if (shown && !pageNameCombo_) {
        pageNameCombo_ = new QComboBox(dialog_);
        pageNameCombo_->setObjectName(QStringLiteral("pageNameCombo"));
        pageNameCombo_->setEnabled(false);
        filedialog_layout::PlaceBeside(folderCombo, pageNameCombo_);
    }
    if (pageNameCombo_) {
        // Refilled on each call with the active page's name; with no active page it stays empty.
        pageNameCombo_->clear();
        if (UserPageEntry* entry = Entry(activePageId_)) {
            CComBSTR name;
            entry->page->get_PageName(&name);
            pageNameCombo_->addItem(FromBstr(name));
            pageNameCombo_->setCurrentIndex(0);
        }
        pageNameCombo_->setVisible(shown);
    }
    // The folder combo and the page-name combo are shown in turn, never together.
    if (folderCombo)
        folderCombo->setVisible(!shown);
}

LONG SSVaultpickBox::CurrentPageIdForCaption() const
{
    // The repository page asks with 0x400000, and other pages with selectedPageId_. With no page
    // it asks with 0x200000 for web folders and 0x80000 otherwise.
    if (activePageId_)
        return activePageId_ == owner_.EnterprisePageId() ? kEnterprisePage : selectedPageId_;
    return viewMode_ == WebFoldersView ? 0x200000 : 0x80000;
}

void SSVaultpickBox::ApplyCheckBoxCaption()
{
    // An empty caption hides the check box, through SetChildCaption.
    SetChildCaption(kChildCheckBox, owner_.CheckBoxCaption(CurrentPageIdForCaption()));
    LayoutCheckBox(false);
}

void SSVaultpickBox::OnViewModeChanged()
{
    if (!dialog_)
        return;
    // pageView follows the mode and pageActive follows the selection; SelectUserPage sets the mode
    // before a page is active.
    const bool pageView = viewMode_ == UserPageView;
    const bool pageActive = activePageId_ != 0;
    QWidget* list = uilib::FindControl(dialog_, kFileListArea);
    if (pageView) {
        if (list) {
            list->hide();
            list->setEnabled(false);
        }
        for (WebFolderView* view : {webView_.get(), listViews_[0].get(), listViews_[1].get()})
            if (view && view->IsShown())
                view->Show(false);
        // Hiding a view shows the list again.
        if (list)
            list->hide();
    }
    if (pageActive)
        SetToolbarForPage();
    ShowPageNameCombo(pageActive);
    for (int id : {kFileTypeCombo, kFileTypeLabel})
        if (QWidget* control = uilib::FindControl(dialog_, id))
            control->setVisible(!pageActive);
    if (pageActive)
        UpdateSelectedPageId();
    ApplyCheckBoxCaption();
    // In an open dialog the page supplies the name, so the box is disabled; a save dialog keeps it
    // for typing.
    Enable(dialog_, kFileNameBox, !(open_ && pageActive));
    if (!pageView) {
        if (list) {
            list->setEnabled(true);
            list->show();
        }
        // Leaving page view drops the active page, hiding its host, before the base reacts.
        SelectPage(0);
        CSVaultpick::OnViewModeChanged();
    }
}

void SSVaultpickBox::UpdateSelectedPageId()
{
    // Same fallbacks as CurrentPageIdForCaption, but the repository page keeps its own id.
    if (activePageId_)
        selectedPageId_ = activePageId_;
    else
        selectedPageId_ = viewMode_ == WebFoldersView ? 0x200000 : 0x80000;
}

// --- Selection and OK -------------------------------------------------------------------------

void SSVaultpickBox::PageSelectionChanged(const UserPageEntry& entry, bool fileNameChanged)
{
    if (fileNameChanged) {
        CComBSTR name;
        // In a save dialog an empty page name does not clear a name the user typed.
        if (SUCCEEDED(entry.page->get_FileName(&name)) && (open_ || name.Length() > 0))
            SetFileNameText(FromBstr(name));
    }
    CComVariant object;
    SelectedObject(&object);
    UpdateSelectedPageId();
    VARIANT_BOOL canAccept = VARIANT_TRUE;
    // canAccept starts true; a sink that clears it empties the name, but only in an open dialog.
    owner_.FireSelectionChanged(selectedPageId_, &object, &canAccept);
    if (!canAccept && open_)
        SetFileNameText({});
    // Runs the base's name handling, which is skipped while there is no dialog.
    OnFileNameChange();
}

void SSVaultpickBox::OnFileNameChange()
{
    if (dialog_)
        CSVaultpick::OnFileNameChange();
}

void SSVaultpickBox::PressOK()
{
    if (dialog_)
        dialog_->accept();
}

bool SSVaultpickBox::OnOK()
{
    auto* box = qobject_cast<QLineEdit*>(uilib::FindControl(dialog_, kFileNameBox));
    // An empty name never closes the dialog; true means handled.
    if (box && box->text().isEmpty()) {
        // A disabled box, as in an open dialog on a page, gets no prompt.
        if (box->isEnabled()) {
            // The box's loop runs the client's code, which may end the dialog meanwhile.
            const QPointer<QLineEdit> alive(box);
            if (uilib::RunMessageBox(dialog_, Text(kEnterFileName), forms::msg::Exclamation,
                                     Text(open_ ? kOpenTitle : kSaveAsTitle)) &&
                alive)
                alive->setFocus();
        }
        return true;
    }
    UserPageEntry* entry = Entry(activePageId_);
    if (!entry) {
        // On the base path the run closes normally, so DoModal keeps the base result.
        closedThroughPage_ = false;
        UpdateSelectedPageId();
        // A save dialog with the prompt flag sets overwrite_ back to true, since a page's OK may
        // have cleared it.
        if (!open_ && (flags_ & OFN_OVERWRITEPROMPT))
            overwrite_ = true;
        return CSVaultpick::OnOK();
    }
    try {
        CComVariant object;
        if (const HRESULT hr = entry->page->get_SelectedObject(&object); FAILED(hr))
            Raise(hr, entry->page.get(), __LINE__);
        // A page with nothing selected keeps the dialog open.
        if (object.vt == VT_EMPTY)
            return true;
        // On a page, overwrite_ ends true only when the user agrees to replace.
        overwrite_ = false;
        if (!open_ && (flags_ & OFN_OVERWRITEPROMPT)) {
            CComBSTR path;
            entry->page->get_PathName(&path);
            const CComBSTR name(FileNameText().toStdU16String());
            VARIANT_BOOL exists = VARIANT_FALSE;
            if (const HRESULT hr = entry->page->CheckIfFileExists(path, name, &exists); FAILED(hr))
                Raise(hr, entry->page.get(), __LINE__);
            if (exists) {
                // Every %s in the loaded question becomes the typed name.
                const QString question = Text(kReplaceQuestion).replace(QStringLiteral("%s"), FileNameText());
                // No answer: the dialog ended while the question was up.
                if (uilib::RunMessageBox(dialog_, question, forms::msg::YesNo | forms::msg::Exclamation,
                                         Text(kSaveAsTitle)) != forms::msg::Yes)
                    return true;
                overwrite_ = true;
            }
        }
    } catch (const _com_error& error) {
        ShowError(Text(kSaveAsTitle), error);
        return true;
    }
    UpdateSelectedPageId();
    closedThroughPage_ = true;
    // The page result leaves through reject, so the base runs none of its own OK checks;
    // closedThroughPage_ lets DoModal report kOk.
    dialog_->reject();
    return true;
}

int SSVaultpickBox::DoModal()
{
    // Reset for each run so an earlier run's flag cannot turn a cancel into OK.
    closedThroughPage_ = false;
    const int result = CSVaultpick::DoModal();
    // Both must hold: a cancel while a page is active still returns the base result.
    if (activePageId_ && closedThroughPage_)
        return kOk;
    return result;
}

QString SSVaultpickBox::ResultPathName() const
{
    if (const UserPageEntry* entry = const_cast<SSVaultpickBox*>(this)->Entry(activePageId_)) {
        CComBSTR path;
        // If the page's path cannot be read, the result is an empty string.
        return SUCCEEDED(entry->page->get_PathName(&path)) ? FromBstr(path) : QString();
    }
    const QString path = GetPathName();
    if (open_)
        return path;
    // A save dialog gives the folder: an address up to its last "/", a local path's folder.
    if (viewMode_ == WebFoldersView)
        return path.left(path.lastIndexOf(u'/') + 1);
    // absolutePath drops the file name and keeps no trailing separator, unlike the address case.
    return QFileInfo(path).absolutePath();
}

QString SSVaultpickBox::ResultFileName() const
{
    // On a page, the result is the box text; otherwise it is the base's file name.
    return activePageId_ ? FileNameText() : GetFileName();
}

HRESULT SSVaultpickBox::SelectedObject(VARIANT* object) const
{
    // Cleared first so the VARIANT never keeps an earlier value.
    VariantClear(object);
    if (const UserPageEntry* entry = const_cast<SSVaultpickBox*>(this)->Entry(activePageId_))
        return entry->page->get_SelectedObject(object);
    // Without a page the object is the result path as a BSTR, which for a save dialog is the
    // folder and not the file.
    const std::u16string path = ResultPathName().toStdU16String();
    object->vt = VT_BSTR;
    object->bstrVal = SysAllocStringLen(path.data(), UINT(path.size()));
    return object->bstrVal ? S_OK : E_OUTOFMEMORY;
}

// --- The child check box ----------------------------------------------------------------------

bool SSVaultpickBox::SetChildVisible(LONG id, bool visible)
{
    if (id != kChildCheckBox)
        return false;
    SetCheckBoxVisible(visible);
    return true;
}

bool SSVaultpickBox::SetChildDisabled(LONG id, bool disabled)
{
    if (id != kChildCheckBox)
        return false;
    SetCheckBoxDisabled(disabled);
    return true;
}

bool SSVaultpickBox::SetChildCaption(LONG id, const QString& caption)
{
    if (id != kChildCheckBox)
        return false;
    SetCheckBoxCaption(caption);
    // Setting a caption also decides visibility: an empty caption hides the box.
    SetCheckBoxVisible(!caption.isEmpty());
    return true;
}

bool SSVaultpickBox::SetChildValue(LONG id, const VARIANT& value)
{
    if (id != kChildCheckBox)
        return false;
    CComVariant flag;
    if (FAILED(VariantChangeType(&flag, &value, 0, VT_BOOL)))
        return false;
    // Any VARIANT_BOOL other than VARIANT_FALSE counts as checked.
    SetCheckBoxChecked(flag.boolVal != VARIANT_FALSE);
    return true;
}

bool SSVaultpickBox::GetChildValue(LONG id, VARIANT* value) const
{
    if (id != kChildCheckBox || !value)
        return false;
    VariantClear(value);
    value->vt = VT_BOOL;
    value->boolVal = IsCheckBoxChecked() ? VARIANT_TRUE : VARIANT_FALSE;
    return true;
}
