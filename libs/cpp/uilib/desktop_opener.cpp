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
    const HRESULT created = CoCreateInstance(CLSID_DesktopOpener, nullptr, CLSCTX_ALL, IDesktopOpener::iid, opener.out());
    if (SUCCEEDED(created))
        return opener->Open(text);
    if (created != REGDB_E_CLASSNOTREG)
        return created;
    const QString argument = QString::fromUtf16(target.data(), qsizetype(target.size()));
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{argument}) ? S_OK : E_FAIL;
}

} // namespace uilib
