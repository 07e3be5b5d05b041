// The dialog of one Open or SaveAs run of the file dialog control: the open and save dialog
// with a places-bar button for every page of the control's list. A page's button hides the
// dialog's file list and shows the page's control in its place, hosted in a window of our
// control container; OK, the view buttons and the new-folder button go to the active page,
// and the page's selection changes reach the control, which raises its event. On the
// standard places it is the open and save dialog as it stands.
//
// A page's failures (its control cannot be made or hosted, its folder cannot be made, its
// file check fails) are shown in a message box and never close the dialog; a page that
// cannot be shown leaves the previous place checked (My Documents when there was none).
#pragma once

#include "user_page_entry.h"

#include "cs/filedialog/vaultpick_dialog.h"

#include <QPointer>

class QComboBox;
namespace uilib
{
class ControlHost;
}

// What the box asks of the control that runs it.
class VaultpickBoxOwner
{
  public:
    // Raises the control's selection event; sinks may change the object and the flag.
    virtual void FireSelectionChanged(LONG pageId, VARIANT* object, VARIANT_BOOL* canAccept) = 0;
    // The check box caption for a page: its own caption, else the common one.
    virtual QString CheckBoxCaption(LONG pageId) = 0;
    // The repository page's id, -1 without one.
    virtual LONG EnterprisePageId() const = 0;

  protected:
    ~VaultpickBoxOwner() = default;
};

class SSVaultpickBox : public CSVaultpick
{
  public:
    // View buttons as pages hear them.
    static constexpr LONG kPageListView = 1;
    static constexpr LONG kPageDetailsView = 2;

    SSVaultpickBox(VaultpickBoxOwner& owner, bool openDialog, const QString& defaultExtension,
                   const QString& initialFileName, DWORD flags, const QString& filterList,
                   const QString& initialFolder, QWidget* ownerWindow, DWORD placesMask, UserPageList& pages);
    ~SSVaultpickBox() override;

    // The page or place shown first (a page id, a standard page bit, or 0x400000).
    void SetInitialPage(LONG id);
    // A name for the file-name box once the dialog shows, when the box is still empty.
    void SetPendingFileName(const QString& name) { pendingFileName_ = name; }

    // The child check box; only id 4353, false for any other.
    bool SetChildVisible(LONG id, bool visible);
    bool SetChildDisabled(LONG id, bool disabled);
    bool SetChildCaption(LONG id, const QString& caption);
    // Converted to a boolean; a value that does not convert changes nothing.
    bool SetChildValue(LONG id, const VARIANT& value);
    bool GetChildValue(LONG id, VARIANT* value) const;

    // From the control's listener: the page's selection changed.
    void PageSelectionChanged(const UserPageEntry& entry, bool fileNameChanged);
    // OK as if clicked.
    void PressOK();
    // The dialog's window once made (for calls from other threads); null before.
    QWidget* Window() const { return dialog_; }

    int DoModal() override;
    // Results of an accepted run.
    QString ResultPathName() const;
    QString ResultFileName() const;
    bool Overwrite() const { return overwrite_; }
    LONG SelectedPageId() const { return selectedPageId_; }
    HRESULT SelectedObject(VARIANT* object) const;
    LONG ActivePageId() const { return activePageId_; }

    void OnCommand(int command) override;
    void OnListView() override;
    void OnDetailsView() override;
    void OnPropertiesPane() override;
    void OnPreviewPane() override;
    bool OnNewFolder() override;
    bool OnOK() override;
    void BuildPlacesButtons() override;
    void OnViewModeChanged() override;
    void OnFolderChange() override;
    void OnFileNameChange() override;

  private:
    UserPageEntry* Entry(LONG id);
    bool SelectPage(LONG id);
    bool ShowPage(UserPageEntry& entry, bool show);
    void SelectUserPage(LONG id);
    void SwitchToListView();
    void TellPageView(LONG view);
    void SetToolbarForPage();
    void UpdateSelectedPageId();
    LONG CurrentPageIdForCaption() const;
    void ApplyCheckBoxCaption();
    void ShowPageNameCombo(bool shown);
    QString DialogTitle() const;
    void RunInitialCommand();

    VaultpickBoxOwner& owner_;
    UserPageList& pages_;
    LONG selectedPageId_ = 0x10000;
    LONG activePageId_ = 0;
    bool overwrite_;
    bool closedThroughPage_ = false;
    LONG currentView_ = kPageListView;
    QString initialFolderText_;
    QString pendingFileName_;
    bool initialCommandDone_ = false;
    QPointer<QComboBox> pageNameCombo_;
    std::vector<QPointer<uilib::ControlHost>> hosts_;
};
