#include "desktop_opener.h"

#include "com/ptr.h"
#include "com/runtime.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace uilib
{

HRESULT OpenOnDesktop(std::u16string_view target)
{
    const CComBSTR text(target);
    CComPtr<IDesktopOpener> opener;
    // Without a registered opener (or a thread ready to create one) the desktop's own is used.
    if (SUCCEEDED(
            CoCreateInstance(CLSID_DesktopOpener, nullptr, CLSCTX_ALL, IDesktopOpener::iid, opener.out())))
        return opener->Open(text);
    const QString argument = QString::fromUtf16(target.data(), qsizetype(target.size()));
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{argument}) ? S_OK : E_FAIL;
}

} // namespace uilib
