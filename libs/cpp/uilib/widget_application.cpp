/*
 * Tells whether the process's Qt application is a QApplication, and builds the E_UNEXPECTED
 * failure, with thread error information naming the interface, for callers that need a window.
 */
#include "widget_application.h"

#include "com/error_info.h"
#include "com/ptr.h"

#include <QApplication>

#include <string>

namespace uilib
{

bool HasWidgetApplication()
{
    // A QCoreApplication, or no application at all, gives false, since qobject_cast yields null
    // for both.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

HRESULT NoWidgetApplication(REFIID iid, const char16_t* what)
{
    std::u16string description =
        std::u16string(what) + u" needs a window, and this process runs no widget application.";
    CComPtr<ICreateErrorInfo> created;
    if (SUCCEEDED(CreateErrorInfo(&created)) && created) {
        created->SetGUID(iid);
        created->SetDescription(description.data());
        CComPtr<IErrorInfo> info;
        // The thread's error information is left unset when the error object is not created or
        // offers no IErrorInfo; E_UNEXPECTED is returned either way.
        if (SUCCEEDED(created->QueryInterface(IErrorInfo::iid, info.out())))
            SetErrorInfo(0, info);
    }
    return E_UNEXPECTED;
}

} // namespace uilib
