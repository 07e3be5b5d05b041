#include "help_manager.h"

#include "resource_ids.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/client_calls.h"
#include "com/locale.h"
#include "com/runtime.h"

#include <cstring>

namespace
{
constexpr UINT IDS_HELP_NOT_FOUND = 534;

std::u16string text(ISRegistryKey* key, const char16_t* name)
{
    CComBSTR value;
    key->get_StringValue(CComBSTR(name), &value);
    return std::u16string(value.view());
}

HRESULT helpNotFound(int line)
{
    return ReturnErrorFromResource(1024, E_FAIL, IDS_HELP_NOT_FOUND, SA_SOURCE_FILE, line);
}
} // namespace

bool CSAHelpManager::GuidLess::operator()(const GUID& a, const GUID& b) const
{
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

HRESULT CSAHelpManager::AddComponent(const GUID* component, LONG count, const HelpEntry* entries)
{
    if (!component || !entries)
        return E_POINTER;
    SA_GUARD_BEGIN
    const com::CalloutGuard lock(lock_);
    const auto [it, added] = components_.try_emplace(*component);
    if (!added)
        return S_FALSE;
    for (LONG i = 0; i < count; ++i)
        it->second.try_emplace(entries[i].m_nIDD, entries[i].m_nHID);
    SA_GUARD_END
}

HRESULT CSAHelpManager::Init(ISRegistryKey* settings)
{
    // Without a key nothing is counted: a later Init with a key still reads the settings.
    if (!settings)
        return E_POINTER;
    // The key and the engine are clients' objects, whose code may drop the manager.
    return com::CallingClients(static_cast<ISAHelpManager*>(this), [&]() -> HRESULT {
        SA_GUARD_BEGIN
        {
            const com::CalloutGuard lock(lock_);
            if (initCount_++ != 0)
                return S_OK;
        }
        const std::u16string baseName = text(settings, u"BaseName");
        const std::u16string language = com::LanguageAbbreviation(LOCALE_USER_DEFAULT).substr(0, 2);
        std::u16string languageFile = language.empty() ? std::u16string() : text(settings, language.c_str());
        if (languageFile.empty())
            languageFile = text(settings, u"En");
        LONG format = 0;
        settings->get_LongValue(CComBSTR(u"Format"), &format);

        CComPtr<IHelpEngine> engine;
        HRESULT hr = CoCreateInstance(CLSID_HelpEngine, nullptr, CLSCTX_ALL, IHelpEngine::iid, engine.out());
        if (hr == REGDB_E_CLASSNOTREG)
            hr = CreateBrowserHelpEngine(&engine);
        ThrowIfFailed(SA_SOURCE_FILE, __LINE__, hr, u"QuarzelHelpManager.HelpManager");
        // The engine is set up outside the lock; it is published once it is ready.
        engine->SetFormat(format);
        engine->SetLanguageFile(CComBSTR(std::u16string_view(languageFile)));
        engine->SetBaseName(CComBSTR(std::u16string_view(baseName)));
        engine->SetFlags(0);
        com::SharedRef<IHelpEngine> ready(std::move(engine));
        const com::CalloutGuard lock(lock_);
        if (initCount_ > 0)
            std::swap(engine_, ready);
        SA_GUARD_END
    });
}

HRESULT CSAHelpManager::Free()
{
    // The engine's last Release runs after the lock (SharedRef).
    const com::CalloutGuard lock(lock_);
    if (initCount_ > 0 && --initCount_ == 0)
        engine_ = {};
    return S_OK;
}

HRESULT CSAHelpManager::ShowHelp(LONG parentWindow, const GUID* component, LONG dialog)
{
    if (!component)
        return E_POINTER;
    return com::CallingClients(static_cast<ISAHelpManager*>(this), [&]() -> HRESULT {
        SA_GUARD_BEGIN
        com::SharedRef<IHelpEngine> engine;
        LONG topic = 0;
        {
            const com::CalloutGuard lock(lock_);
            engine = engine_;
            if (engine && *component != GUID_NULL) {
                const auto c = components_.find(*component);
                if (c != components_.end())
                    if (const auto d = c->second.find(dialog); d != c->second.end())
                        topic = d->second;
            }
        }
        if (!engine)
            return helpNotFound(__LINE__);
        // The engine is called without the lock, so a slow engine blocks no other caller. Help
        // that could not be shown (no browser, no GUI application) is not reported as shown.
        if (*component == GUID_NULL) {
            const HRESULT shown = engine->ShowTopic(parentWindow, dialog, 0);
            return FAILED(shown) ? shown : S_OK;
        }
        if (topic == 0)
            return helpNotFound(__LINE__);
        if (const HRESULT shown = engine->ShowTopic(parentWindow, 1, topic); FAILED(shown))
            return shown;
        SA_GUARD_END
    });
}
