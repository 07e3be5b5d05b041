// The list the file dialog shows in place of its own file list for the Web Folders place
// (and for the History and Favorites places, whose entries are lists, not folders): folders
// first, then the files that match the current file type, each with its address. The view
// puts a disabled combo naming the place over the folder combo.
#pragma once

#include "com/types.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFileDialog;

class BackgroundRead;
class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QTimer;

// One level of what the view lists; its sub-folders are levels too, owned by it.
class WebListFolder
{
  public:
    struct Item {
        QString name;
        QString address; // the server's own address of a Web item
        bool folder = false;
        QIcon icon;
    };
    // A read of the items on a thread of its own: it touches nothing of the folder, asks
    // `progress` as it goes (false: stop with E_ABORT) and fills `items`; a refusal that
    // tells the user why (a redirect the client does not follow) sets `why`.
    using ReadJob = std::function<HRESULT(const std::function<bool(uint64_t, uint64_t)>& progress,
                                          std::vector<Item>& items, QString& why)>;

    virtual ~WebListFolder() = default;
    // Reads the items afresh; a failure keeps the previous ones.
    virtual HRESULT Enumerate() = 0;
    // The read for a folder whose items come over the network, run off the window's thread;
    // none (the default) for a folder read at once by Enumerate.
    virtual ReadJob MakeReadJob() const { return {}; }
    // Takes over what a read job read (on the window's thread).
    virtual void TakeItems(std::vector<Item> items) { (void)items; }
    virtual const std::vector<Item>& Items() const = 0;
    // The sub-folder of a folder item (enumerated by the caller); none for a file, or for a
    // folder that is not browsed in the view (a local one).
    virtual WebListFolder* Child(size_t index) = 0;
    virtual WebListFolder* Parent() const = 0;
    virtual QString Address() const = 0;
};

// The entries of a desktop place that is a list (History, Favorites): one level, the local
// files and folders the entries name.
std::unique_ptr<WebListFolder> MakePlaceEntriesFolder(int place);
// The Web Folders tree (CWebFolderCollection): the Web folder bookmarks, then what their
// servers hold.
std::unique_ptr<WebListFolder> MakeWebFoldersTree();

class CWebFolderListCtrl : public QTreeWidget
{
  public:
    enum Style { Details = 1, List = 3 };

    explicit CWebFolderListCtrl(QWidget* parent = nullptr);
    ~CWebFolderListCtrl() override;

    // Takes the root over and opens it. A null root leaves the list empty.
    void Initialise(std::unique_ptr<WebListFolder> root, const QIcon& rootImage, const QIcon& folderImage);
    // The pattern halves of a "description|patterns|..." filter list and the 0-based index.
    void SetFilter(int index, const QString& filterList);
    void SetFilterIndex(int index);
    void SetStyle(int style);

    // Enumerates and shows the folder; false (the current one kept) when it cannot be read.
    // A folder read over the network is read off the window's thread, under a progress row
    // with a Cancel button: Open then answers true at once, the list keeps the current
    // folder until the read ends, and `then` runs once the folder is shown (never when the
    // read fails or is cancelled). A new Open cancels a read still running.
    bool Open(WebListFolder* folder, std::function<void()> then = {});
    // One trailing "/" or "\" is removed; the sub-folder of that name (any case) is opened.
    bool OpenByName(QString name, std::function<void()> then = {});
    bool Exists(const QString& name) const;
    // The item of the current folder named `name`: the one of exactly that name, else the
    // first of that name in another case; none when there is none.
    const WebListFolder::Item* ItemNamed(const QString& name) const;
    void ResetToRoot();
    // A read of a folder is running.
    bool Reading() const { return read_ != nullptr; }
    // Stops a running read; the current folder stays.
    void CancelRead();
    bool AtRoot() const { return current_ == root_.get(); }
    WebListFolder* Current() const { return current_; }
    // The current folder's address ending in "/"; empty at the root.
    const QString& CurrentAddress() const { return currentAddress_; }
    // The item behind a row of the list.
    const WebListFolder::Item* ItemOf(QTreeWidgetItem* row) const;

    // Told when an item is activated (double-click, Enter) or a file selected, and when
    // another folder became the current one.
    std::function<void(const WebListFolder::Item&, size_t index)> activated;
    std::function<void(const WebListFolder::Item&)> fileSelected;
    std::function<void()> folderShown;
    // Told why a folder was not read, when its read says (the current folder stays).
    std::function<void(const QString& why)> refused;

    QWidget* ProgressRow() const { return progressRow_; }

    // Each column as wide as its header and texts (at least its first width).
    void FitColumns();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Show(WebListFolder* folder);
    void PollRead();
    void Fill();
    bool Matches(const WebListFolder::Item& item, const std::vector<std::u16string>& patterns) const;
    int IndexOfName(const QString& name) const;

    std::unique_ptr<WebListFolder> root_;
    WebListFolder* current_ = nullptr;
    QString currentAddress_;
    QStringList patterns_;
    int filterIndex_ = 0;
    QIcon rootImage_, folderImage_, fileImage_;

    // The running read: what it reads, into what, and what follows.
    std::shared_ptr<BackgroundRead> read_;
    WebListFolder* readFolder_ = nullptr;
    std::shared_ptr<std::vector<WebListFolder::Item>> readItems_;
    std::shared_ptr<QString> readWhy_;
    std::function<void()> readThen_;
    QTimer* readPoll_;
    QWidget* progressRow_;
    QLabel* progressText_;
    QProgressBar* progressBar_;
};

class WebFolderView : public QObject
{
  public:
    // Over the dialog: a place combo holding `placeName` beside its folder combo and the list
    // beside its file list area. The style follows the dialog's details button.
    WebFolderView(QFileDialog* dialog, const QString& placeName, std::unique_ptr<WebListFolder> root,
                  const QString& filterList, int filterIndex);
    ~WebFolderView() override;

    void Show(bool shown);
    bool IsShown() const;
    void ListView();
    void DetailsView();
    int Style() const { return style_; }
    // Disables the dialog's toolbar commands the view does not serve (list and details stay).
    void DisableToolbar();
    QString CurrentAddress() const { return list_->CurrentAddress(); }
    bool OpenByName(const QString& name, std::function<void()> then = {})
    {
        return list_->OpenByName(name, std::move(then));
    }
    bool Exists(const QString& name) const { return list_->Exists(name); }
    void ResetToRoot() { list_->ResetToRoot(); }
    void SetFilterIndex(int index) { list_->SetFilterIndex(index); }
    bool HasFolder() const { return list_->Current() != nullptr; }
    bool OpenParent();

    // Set when OK chose a file in this view; the dialog's run reads and clears it.
    bool accepted = false;

    CWebFolderListCtrl* List() const { return list_; }
    QComboBox* PlaceCombo() const { return placeCombo_; }

  private:
    QFileDialog* dialog_;
    QComboBox* placeCombo_;
    CWebFolderListCtrl* list_;
    int style_;
};
