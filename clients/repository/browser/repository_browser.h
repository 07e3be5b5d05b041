// The repository browser control: shows one folder of a logon session's store (folder_listing.h)
// in its window (browser_window.h), raises Selected and DoubleClicked, and opens a folder
// double-clicked unless a sink said no. One implementation serves the three class ids.
#pragma once

#include "browser_window.h"
#include "folder_listing.h"
#include "repository/repository_tables.h"

#include "com/object.h"
#include "uilib/control/control_base.h"

#include <QPointer>

namespace repository::browser
{

extern const uilib::ControlClass browser1000Class;
extern const uilib::ControlClass browser900Class;
extern const uilib::ControlClass browser800Class;

class CRepositoryBrowser : public com::ModuleObjectRoot,
                           public com::DispatchImpl<IRepositoryBrowser, tables::repositoryBrowser>,
                           public uilib::ControlBase
{
  public:
    explicit CRepositoryBrowser(const uilib::ControlClass& description) : ControlBase(description) {}
    void* FindInterface(REFIID iid)
    {
        if (void* own =
                com::FindIn<CRepositoryBrowser, IRepositoryBrowser, com::Via<IDispatch, IRepositoryBrowser>>(
                    this, iid))
            return own;
        return FindControlInterface(iid);
    }

    HRESULT SetSession(IUnknown* session) override;
    HRESULT SetMultipleSelection(VARIANT_BOOL allowed) override;
    HRESULT SetUpButtonShown(VARIANT_BOOL shown) override;
    HRESULT SetFilter(BSTR condition) override;
    HRESULT SetMoreProperties(BSTR names) override;
    HRESULT ShowRoot() override { return ShowFolder(0); }
    HRESULT Refresh() override;
    HRESULT GetColumnHeaders(BSTR* headers) override;
    HRESULT SetNamesOnly(VARIANT_BOOL namesOnly) override;
    HRESULT AddBrowserColumn(BSTR header, BSTR property) override;
    HRESULT ShowFolder(LONG folderId) override;
    HRESULT GetCurrentObject(IUnknown** object) override;

  protected:
    HRESULT OnDraw(HDC dc, const RECTL& bounds) override;
    QWidget* CreateControlWindow(QWidget* parent) override;

  private:
    // The members' work; each member runs it holding the browser (com::CallingClients).
    HRESULT UseSession(IUnknown* session);
    HRESULT SetFilterNow(BSTR condition);
    HRESULT RefreshNow();
    HRESULT SetNamesOnlyNow(VARIANT_BOOL namesOnly);
    HRESULT AddBrowserColumnNow(BSTR header, BSTR property);
    HRESULT ShowFolderNow(LONG folderId);
    HRESULT GetCurrentObjectNow(IUnknown** object);

    struct Column {
        std::u16string header;
        std::u16string property;
    };
    std::vector<Column> ShownColumns() const;
    // Lists the folder into rows_ and the window; a failure leaves both as they were.
    HRESULT List(LONG folderId);
    void ShowInWindow();
    void Selected(int row);
    void DoubleClicked(int row);
    void Up();

    CComPtr<IInfoStore> store_;
    CComPtr<IInfoObject> folder_;
    LONG folderId_ = 0;
    std::u16string filter_;
    std::u16string moreProperties_;
    std::vector<Column> columns_;
    bool multipleSelection_ = false;
    bool upButtonShown_ = true;
    bool namesOnly_ = false;
    std::vector<ListedObject> rows_;
    QPointer<BrowserWindow> view_;
};

template <const uilib::ControlClass& Class> class CRepositoryBrowserOf : public CRepositoryBrowser
{
  public:
    CRepositoryBrowserOf() : CRepositoryBrowser(Class) {}
};

} // namespace repository::browser
