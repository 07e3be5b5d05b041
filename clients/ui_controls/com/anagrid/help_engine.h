// The outside help engine the help manager drives, and the one this library brings: it
// opens the help page in the desktop's browser.
#pragma once

#include "com/interfaces.h"

inline constexpr CLSID CLSID_HelpEngine = com::Guid("{D57379BF-251C-4506-82A2-BFE2E227B4D8}");

struct IHelpEngine : IUnknown {
    static constexpr IID iid = com::Guid("{C6CD01D3-F942-11D3-9DF2-00902741EE80}");
    virtual HRESULT SetFormat(LONG format) = 0;
    virtual HRESULT SetLanguageFile(BSTR file) = 0;
    virtual HRESULT SetBaseName(BSTR name) = 0;
    // Command 1 shows the topic `data`; other commands (contents, index) come with data 0.
    virtual HRESULT ShowTopic(LONG window, LONG command, LONG data) = 0;
    virtual HRESULT SetFlags(LONG flags) = 0;
};

// The engine used when no other is registered: the page "<base name>/<language file>"
// (with "#<topic>" for a topic) opened by the desktop's browser.
HRESULT CreateBrowserHelpEngine(IHelpEngine** engine);
