// The open and save dialog: Qt's own (non-native) file dialog extended with a places bar left
// of its list, a properties or preview pane beside the list, a Web Folders view in place of
// the list and a check box under the file-type combo. Its children carry the dialog's control
// ids (uilib::SetControlId), so that commands and tests address them by number. Questions and
// messages go through forms::MsgBox.
#pragma once

#include "com/types.h"
#include "filedialog/web_folder_view.h"

#include <QFileDialog>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class CSPreviewCtrl;
class CSVaultpick;
class PlacesBar;
class QCheckBox;
class QtTexts;

// The dialog window: its OK goes to CSVaultpick first, the dialog's own handling runs when that
// leaves it (the up and new-folder buttons likewise).
class CSFileParentDialog : public QFileDialog
{
  public:
    // Opened on `folder` (the working folder when empty).
    CSFileParentDialog(CSVaultpick& owner, QWidget* parent, const QString& folder);
    void accept() override;
    // OK as the dialog itself handles it: it checks the typed name and closes.
    void DefaultAccept();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    CSVaultpick& owner_;
};

class CSVaultpick
{
  public:
    // Dialog flags.
    static constexpr DWORD OFN_READONLY = 0x1;
    static constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
    static constexpr DWORD OFN_HIDEREADONLY = 0x4;
    static constexpr DWORD OFN_ENABLETEMPLATE = 0x40;
    static constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
    static constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
    static constexpr DWORD OFN_ENABLESIZING = 0x800000;

    // Places mask bits.
    static constexpr DWORD kPlaceHistory = 0x1;
    static constexpr DWORD kPlaceDesktop = 0x2;
    static constexpr DWORD kPlaceMyDocuments = 0x4;
    static constexpr DWORD kPlaceFavorites = 0x8;
    static constexpr DWORD kPlaceWebFolders = 0x10;

    enum ViewMode { UserPageView = -1, ShellView = 0, WebFoldersView = 1 };

    // `filterList`: "description|patterns|..." pairs, patterns separated by ";".
    CSVaultpick(bool openDialog, const QString& defaultExtension, const QString& initialFileName, DWORD flags,
                const QString& filterList, QWidget* owner, DWORD placesMask);
    virtual ~CSVaultpick();
    CSVaultpick(const CSVaultpick&) = delete;
    CSVaultpick& operator=(const CSVaultpick&) = delete;

    // The dialog, made and set up (the init-done step) at the first call.
    QFileDialog* SystemDialog();
    // 1 for OK, 2 for Cancel. In Web Folders view a file the view accepted is OK.
    virtual int DoModal();

    // The chosen file: in Web Folders view its address; otherwise the dialog's path.
    QString GetPathName() const;
    // The name typed or chosen (without folder).
    QString GetFileName() const;
    QString GetFolderPath() const;
    // An exclamation box titled "Open" or "Save As".
    int MessageBox(const QString& text) const;

    bool IsOpenDialog() const { return open_; }
    // After a run, OFN_READONLY tells whether the read-only box was checked.
    DWORD Flags() const { return flags_; }
    const QString& DefaultExtension() const { return defaultExtension_; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    void SetTitle(const QString& title) { title_ = title; }
    void SetInitialFolder(const QString& folder) { initialFolder_ = folder; }

    int GetViewMode() const { return viewMode_; }
    PlacesBar* Places() const { return places_; }
    CSPreviewCtrl* Preview() const { return preview_; }
    bool PaneShown() const { return paneShown_; }
    WebFolderView* WebView() const { return webView_.get(); }
    QCheckBox* CheckBox() const { return checkBox_; }

    // The child check box as the control sets it before the run.
    void SetCheckBoxVisible(bool visible) { checkVisible_ = visible; }
    void SetCheckBoxChecked(bool checked);
    void SetCheckBoxDisabled(bool disabled) { checkDisabled_ = disabled; }
    void SetCheckBoxCaption(const QString& caption) { checkCaption_ = caption; }
    bool IsCheckBoxChecked() const { return checkChecked_; }

    // A command as the dialog's buttons send it (places, panes, views).
    virtual void OnCommand(int command);

    // The dialog's handlers; those answering true have handled the command, false lets the
    // dialog's own handling run.
    virtual void OnListView();
    virtual void OnDetailsView();
    virtual void OnPropertiesPane();
    virtual void OnPreviewPane();
    virtual bool OnNewFolder();
    virtual bool OnUpOneLevel();
    // Opens the Web sub-folder of that name; `then` runs once it is shown.
    virtual bool OpenWebItem(const QString& name, std::function<void()> then = {});
    virtual bool OnOK();
    virtual void OnCheckBoxClicked();
    virtual void LayoutListAndPreview();
    virtual void BuildPlacesButtons();
    virtual void LayoutCheckBox(bool firstTime);
    // The page-switched layout.
    virtual void OnViewModeChanged();
    virtual void OnBeforeFirstLayout() {}
    virtual bool IsFileTypeComboShown() const;

    // The Web Folders' root (the Web Folders tree); none leaves the view empty.
    virtual std::unique_ptr<WebListFolder> MakeWebFoldersRoot();

    // The details columns wide enough for their texts; the dialog widens to show them all
    // until the user sizes it.
    void FitColumns();

    virtual void OnInitDone();
    virtual void OnFolderChange();
    virtual void OnFileNameChange();
    virtual void OnTypeChange();

  protected:
    void SetViewMode(int mode) { viewMode_ = mode; }
    // The place's button checked and the place shown.
    void OpenStandardPlace(int command);
    void OpenWebFolders();
    void ShowListPlace(int command);
    // An entry of a list place (History, Favorites) chosen: the name box holds its path.
    void ChooseListEntry(const QString& path);
    // Drops the selection of the dialog's own list (which the dialog writes into the box).
    void ClearOwnSelection();
    void SynchronisePlaces();
    void NavigateTo(const QString& folder);
    // Our handler before the dialog's own (a slot of the dialog, by name) for one of its buttons.
    void RouteFirst(int id, const char* ownHandler, std::function<bool()> handler);
    QString CurrentPath() const;
    QString FileNameText() const;
    // A text of ours in the name box (no choice from the list).
    void SetFileNameText(const QString& text);
    // A Web item chosen in the list: its name in the box, taken as that item at OK.
    void ChooseListedItem(const WebListFolder::Item& item);
    // Whether the box still holds the Web item chosen in the list (nothing typed since).
    bool HoldsListedChoice() const;
    void ShowPane(bool shown);

    bool open_;
    QString defaultExtension_;
    QString initialFileName_;
    DWORD flags_;
    QString filterList_;
    QPointer<QWidget> owner_;
    DWORD placesMask_;
    QString title_;
    QString initialFolder_;
    int filterIndex_ = 1;

    std::unique_ptr<QtTexts> qtTexts_;
    CSFileParentDialog* dialog_ = nullptr;
    CSPreviewCtrl* preview_ = nullptr;
    PlacesBar* places_ = nullptr;
    std::unique_ptr<WebFolderView> webView_;
    // History and Favorites: their entries in the same kind of view, one per place.
    std::unique_ptr<WebFolderView> listViews_[2];
    QCheckBox* checkBox_ = nullptr;
    QCheckBox* readOnlyBox_ = nullptr;
    int viewMode_ = ShellView;
    int listPlace_ = 0; // History or Favorites while its entries are shown
    bool paneShown_ = false;
    bool layoutDone_ = false;
    bool checkMoved_ = false;
    QSize fittedSize_;     // the size the columns last widened the dialog to
    QString listedChoice_; // the Web item's name the box holds as chosen from the list
    QString listedText_;   // the box's text for it

    bool checkVisible_ = false;
    bool checkChecked_ = false;
    bool checkDisabled_ = false;
    QString checkCaption_;
    bool checkBelowCombo_ = false;
};
