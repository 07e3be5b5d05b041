// Stand-ins for the file dialog control's tests: client pages that record what the dialog
// asks of them and host a small list control, the repository page made by class id, a
// repository object of a given kind, and a sink of the control's event.
#pragma once

#include "enterprise_page_interfaces.h"
#include "vaultpick_interfaces.h"

#include "tests/server/recording_repository.h"

#include "com/object.h"
#include "com/ptr.h"

#include <string>
#include <vector>

namespace vaultpick_test
{
// How a page answers, and what it heard.
struct PageScript {
    std::u16string name = u"Client page";
    bool icon = true;
    bool control = true;
    HRESULT controlResult = S_OK;
    LONG options = 0;
    CComVariant selected;
    std::u16string path;
    std::u16string file;
    bool exists = false;
    // Heard: "AddListener", "RemoveListener", "Dispose", "OnViewChanged(n)", "OnControlHosted(mode)".
    std::vector<std::string> log;
    HWND host = 0;
    CComPtr<ISVaultpickUserPageListener> listener;
    ISVaultpickUserPageInfo* self = nullptr; // the page made last over this script
    // The repository page's settings.
    bool filterSet = false;
    std::u16string filter;
    bool filterNull = false;
    bool multiColumn = false;
    std::vector<std::u16string> columns; // "header=property"

    int count(const std::string& call) const;
};

// A client page as a client adds it (AddPage takes the reference it wants).
CComPtr<ISVaultpickUserPageInfo> MakePage(PageScript& script);

// Registers a repository page class whose objects answer from `script` until revoked.
DWORD RegisterRepositoryPage(PageScript& script);
void RevokeRepositoryPage(DWORD cookie);

// A repository object of the given kind (SI_PROGID).
CComPtr<IDispatch> MakeInfoObject(const std::u16string& kind);

// The control's event as a sink heard it.
struct HeardEvent {
    LONG page;
    VARTYPE objectType;
    std::u16string objectText;
    VARIANT_BOOL canAccept;
};
struct SinkScript {
    std::vector<HeardEvent> heard;
    bool refuse = false; // the sink sets can-accept false
};
// Connects a sink to the control's events; the connection goes with the control.
void ConnectSink(IUnknown* control, SinkScript& script);
} // namespace vaultpick_test
