#include "cs_module.h"

#include "cs_log.h"
#include "cs_text.h"

#include "com/locale.h"
#include "com/registry.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

namespace
{
std::atomic<CSModule*> currentModule{nullptr};

// Function statics: InitInstance may run before this file's own statics are made.
std::u16string& memoryFullText()
{
    static std::u16string text;
    return text;
}
std::u16string& errorCaptionText()
{
    static std::u16string text;
    return text;
}

// The thread's slot; trivially destructible so that it can still be read after the
// thread's reaper ran (late errors of static destructors find it empty and ended).
struct ThreadSlot {
    CS_THREAD_STATE* state = nullptr;
    bool ended = false;
};
thread_local ThreadSlot slot;

void releaseState(CS_THREAD_STATE* state)
{
    if (state && --state->useCount == 0)
        delete state;
}

// Gives back the thread's state when the thread ends, so that no state or error object
// outlives its thread.
struct SlotReaper {
    ~SlotReaper()
    {
        slot.ended = true;
        releaseState(std::exchange(slot.state, nullptr));
    }
};
thread_local SlotReaper reaper;

bool loadText(UINT id, std::u16string& text)
{
    OLECHAR buffer[512];
    if (!cs::LoadCodeString(id, buffer, 511))
        return false;
    text = buffer;
    return true;
}
} // namespace

uint32_t CurrentThreadId()
{
    return uint32_t(::syscall(SYS_gettid));
}

CS_THREAD_STATE::CS_THREAD_STATE(uint32_t threadId) : threadId(threadId), locale(com::UserDefaultLocale()) {}

LCID CS_THREAD_STATE::SetLocale(LCID value)
{
    if (value == LOCALE_USER_DEFAULT || value == LOCALE_SYSTEM_DEFAULT)
        value = com::ResolveLocale(value);
    locale = value;
    return locale;
}

CSModule::CSModule(std::u16string languageKey) : languageKey(std::move(languageKey))
{
    // The first module made is the library's; a later one never takes its place.
    CSModule* none = nullptr;
    currentModule.compare_exchange_strong(none, this);
}

CSModule::~CSModule()
{
    tlsIndex = -1;
    CSModule* expected = this;
    currentModule.compare_exchange_strong(expected, nullptr);
}

CSModule* CSModule::Current()
{
    return currentModule.load();
}

const std::u16string& CSModule::MemoryFullText()
{
    return memoryFullText();
}
const std::u16string& CSModule::ErrorCaptionText()
{
    return errorCaptionText();
}

bool CSModule::InitInstance()
{
    if (!framework::Application::InitInstance())
        return false;
    if (!loadText(cs::MemoryFull, memoryFullText()) || !loadText(cs::ErrorCategory, errorCaptionText()))
        return false;
    if (!InitModule())
        return false;
    AttachThreadState(nullptr);
    cs::GlobalLog().ReadLogSettings(cs::LogSettingsKey(this, cs::GlobalLog()));
    return true;
}

int CSModule::ExitInstance()
{
    while (libraries.GetSize() > 0) {
        const int32_t last = libraries.GetSize() - 1;
        auto* library = static_cast<CSLoadedLibrary*>(libraries.GetAt(last));
        libraries.RemoveAt(last);
        if (library) {
            library->Unload();
            delete library;
        }
    }
    DetachThreadState();
    tlsIndex = -1;
    return framework::Application::ExitInstance();
}

int CSModule::AttachThreadState(CS_THREAD_STATE* state)
{
    if (tlsIndex == -1)
        tlsIndex = 0;
    if (slot.state) {
        slot.state->currentError.Reset();
        return 1;
    }
    // A thread whose end has begun gets no new state: nothing would give it back.
    if (slot.ended)
        return 0;
    CS_THREAD_STATE* created = nullptr;
    if (!state) {
        created = new (std::nothrow) CS_THREAD_STATE(CurrentThreadId());
        if (!created)
            return 0;
        state = created;
    }
    (void)&reaper;
    slot.state = state;
    ++state->useCount;
    return 1;
}

int CSModule::DetachThreadState()
{
    if (tlsIndex == -1)
        return 1;
    releaseState(std::exchange(slot.state, nullptr));
    return 1;
}

CS_THREAD_STATE* CSModule::GetThreadState() const
{
    return tlsIndex == -1 ? nullptr : slot.state;
}

int CSModule::SetThreadState(CS_THREAD_STATE* state)
{
    if (tlsIndex == -1 || slot.ended)
        return 0;
    slot.state = state;
    return 1;
}

bool CSModule::LookUpLanguageValue(std::u16string& value) const
{
    if (languageKey.empty())
        return false;
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, languageKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    auto read = [&](const std::u16string& name) {
        BYTE data[256];
        DWORD size = 255;
        DWORD type = 0;
        if (name.empty() ||
            RegQueryValueExW(key, name.c_str(), nullptr, &type, data, &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            return false;
        std::u16string text(size / 2, u'\0');
        std::memcpy(text.data(), data, text.size() * 2);
        if (const size_t end = text.find(u'\0'); end != std::u16string::npos)
            text.resize(end);
        value = text;
        return true;
    };
    auto byLanguage = [&](LCID locale) {
        std::u16string name = com::LanguageAbbreviation(locale);
        return read(name) || (name.size() > 2 && read(name.substr(0, 2)));
    };
    // LCID 9 is English without a country; the locale table knows it as en-US.
    const bool found = byLanguage(LOCALE_USER_DEFAULT) || byLanguage(0x0409);
    RegCloseKey(key);
    return found;
}
