/*
 * Shows help topics by opening an address in the desktop's browser. SetLanguageFile and
 * SetBaseName store two strings under one mutex, and ShowTopic joins them into a page address. For
 * command 1 it adds the topic number as the fragment, then asks Qt to open the address. Format and
 * flags are accepted and ignored. CreateBrowserHelpEngine creates the object and returns it
 * through IHelpEngine.
 */
#include "help_engine.h"

#include "com/bstr.h"
#include "com/object.h"
#include "com/utf.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <mutex>
#include <string>

namespace
{
class BrowserHelpEngine : public com::ModuleObjectRoot, public IHelpEngine
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<BrowserHelpEngine, IHelpEngine>(this, iid); }
    HRESULT SetFormat(LONG) override { return S_OK; }
    HRESULT SetLanguageFile(BSTR file) override { return keep(languageFile_, file); }
    HRESULT SetBaseName(BSTR name) override { return keep(baseName_, name); }
    HRESULT SetFlags(LONG) override { return S_OK; }
    HRESULT ShowTopic(LONG, LONG command, LONG data) override
    {
        std::u16string page;
        {
            std::lock_guard lock(lock_);
            // The strings are copied under the lock so a concurrent setter cannot change them
            // mid-read. Base "docs" and file "grid.htm" give "docs/grid.htm"; with no base name,
            // the file alone is the page.
            page = baseName_.empty() ? languageFile_ : baseName_ + u"/" + languageFile_;
        }
        if (page.empty())
            return E_FAIL;
        // The browser is started through the process's GUI application; without one, say so.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return E_UNEXPECTED;
        // fromUserInput also accepts a bare path or host name and turns it into a full URL.
        QUrl url = QUrl::fromUserInput(QString::fromStdU16String(page));
        if (command == 1)
            url.setFragment(QString::number(data));
        // The browser gets the address as one argument; no shell reads it.
        return QDesktopServices::openUrl(url) ? S_OK : E_FAIL;
    }

  private:
    HRESULT keep(std::u16string& field, BSTR text)
    {
        std::lock_guard lock(lock_);
        // A null BSTR stores an empty string, because SysStringLen of null is 0.
        field.assign(text ? text : u"", SysStringLen(text));
        return S_OK;
    }
    std::mutex lock_;
    std::u16string baseName_;
    std::u16string languageFile_;
};
} // namespace

HRESULT CreateBrowserHelpEngine(IHelpEngine** engine)
{
    return com::Create<BrowserHelpEngine>(nullptr, IHelpEngine::iid, reinterpret_cast<void**>(engine));
}
