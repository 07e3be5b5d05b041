/*
 * Holds the error layer's exception and builds the error-information objects it carries. A failed
 * HRESULT becomes a _com_error that takes over the thread's current error information.
 * ThrowComErrorAt and ThrowError then wrap it in a new level that records the module title, source
 * file and line, with the earlier level chained beneath. BuildErrorInfo makes each level,
 * preferring the extended error object and otherwise falling back to the system's plain error
 * information. ReturnComError and ReturnError hand a level to COM callers through SetErrorInfo.
 * FormatErrorChainText walks the chain to make the text that ShowErrorMessageBox displays.
 */
#include "error_layer.h"

#include "res_module.h"
#include "sabstr.h"

#include "com/error_info.h"
#include "com/library.h"
#include "com/runtime.h"
#include "com/system_messages.h"
#include "com/utf.h"

#include "forms/dialogs.h"

#include <QString>

#include <cstdio>
#include <filesystem>

namespace
{
// The language that ThrowIfFailed passes, since its callers supply none.
constexpr LCID userDefault = 1024;
// A chain deeper than this is broken (it loops); the walk stops there.
constexpr int maxChainDepth = 1000;

// A null BSTR gives an empty string; taking the length from SysStringLen keeps embedded null
// characters.
std::u16string text(BSTR b)
{
    return b ? std::u16string(b, SysStringLen(b)) : std::u16string();
}

std::u16string hexText(const char* format, HRESULT hr)
{
    char buffer[64];
    // The HRESULT is passed as unsigned so that %X prints failure codes such as 0x80004005 as
    // 80004005, with no sign handling.
    std::snprintf(buffer, sizeof buffer, format, unsigned(hr));
    return com::ToUtf16(buffer);
}

std::u16string moduleTitle()
{
    OLECHAR title[260];
    // GetModuleFileTitle always writes a terminating null within the 260 characters, so the buffer
    // can be read as a string.
    GetModuleFileTitle(title, 260);
    return title;
}

// Takes over a BSTR into a std::u16string.
std::u16string adopt(BSTR b)
{
    std::u16string result = text(b);
    SysFreeString(b);
    return result;
}
} // namespace

// With addReference false the object takes over the caller's reference instead of adding one;
// MakeComError relies on this for the reference GetErrorInfo hands out.
_com_error::_com_error(HRESULT hr, IErrorInfo* info, bool addReference) : hr_(hr), info_(info)
{
    if (info_ && addReference)
        info_->AddRef();
}

_com_error::_com_error(const _com_error& other) : _com_error(other.hr_, other.info_, true) {}

_com_error& _com_error::operator=(const _com_error& other)
{
    if (this != &other) {
        // AddRef comes before Release so that assigning an error that shares the same info does
        // not free it in between; the cached message is cleared because it depends on hr_.
        if (other.info_)
            other.info_->AddRef();
        if (info_)
            info_->Release();
        hr_ = other.hr_;
        info_ = other.info_;
        message_.clear();
    }
    return *this;
}

_com_error::~_com_error()
{
    if (info_)
        info_->Release();
}

IErrorInfo* _com_error::ErrorInfo() const
{
    if (info_)
        info_->AddRef();
    return info_;
}

std::u16string _com_error::Description() const
{
    BSTR b = nullptr;
    if (info_)
        info_->GetDescription(&b);
    return adopt(b);
}

std::u16string _com_error::Source() const
{
    BSTR b = nullptr;
    if (info_)
        info_->GetSource(&b);
    return adopt(b);
}

const std::u16string& _com_error::ErrorMessage() const
{
    // Computed once and cached. A trailing CRLF from the system text is stripped, and codes with
    // no system text fall back: 0x80040205 becomes "IDispatch error #5" (0x80040205 − 0x80040200),
    // others "Unknown error 0x…".
    if (message_.empty()) {
        message_ = com::SystemMessage(hr_);
        if (!message_.empty() && message_.back() == u'\n') {
            message_.pop_back();
            if (!message_.empty() && message_.back() == u'\r')
                message_.pop_back();
        }
        if (message_.empty()) {
            const uint32_t value = uint32_t(hr_);
            if (value >= 0x80040201u && value <= 0x8004FFFFu)
                message_ = hexText("IDispatch error #%d", HRESULT(value - 0x80040200u));
            else
                message_ = hexText("Unknown error 0x%0X", hr_);
        }
    }
    return message_;
}

_com_error MakeComError(HRESULT hr, REFIID, IUnknown*)
{
    if (SUCCEEDED(hr))
        return _com_error(hr);
    IErrorInfo* info = nullptr;
    // GetErrorInfo answers S_FALSE when the thread has no error information, and it also clears
    // the thread's slot, so the returned reference is adopted rather than AddRef'd.
    if (GetErrorInfo(0, &info) != S_OK)
        info = nullptr;
    return _com_error(hr, info, false);
}

void ThrowComErrorAt(const OLECHAR* sourceFile, int line, const _com_error& error)
{
    // With no source file the error is rethrown unchanged. Otherwise a new level is built with the
    // caught info as its inner error; its description is copied from that info, or is the system
    // text when there is none.
    if (!sourceFile)
        throw _com_error(error);
    CComPtr<IErrorInfo> caught;
    caught.Attach(error.ErrorInfo());
    const std::u16string description = caught ? error.Description() : error.ErrorMessage();
    const std::u16string title = moduleTitle();
    IErrorInfo* level = BuildErrorInfo(error.Error(), description.c_str(), title.c_str(), sourceFile, line,
                                       GUID_NULL, nullptr, 0, error.Error(), caught);
    // If no level can be built, the original error is thrown rather than losing it.
    if (!level)
        throw _com_error(error);
    throw _com_error(error.Error(), level, false);
}

HRESULT ReturnComError(const _com_error& error)
{
    CComPtr<IErrorInfo> info;
    info.Attach(error.ErrorInfo());
    // A null info clears the thread's error information, so a caller never reads a stale one.
    SetErrorInfo(0, info);
    return error.Error();
}

HRESULT ReturnError(LCID language, HRESULT hr, const OLECHAR* description, const OLECHAR* sourceFile,
                    int line, const _com_error* caught)
{
    CComPtr<IErrorInfo> inner;
    if (caught)
        inner.Attach(caught->ErrorInfo());
    IErrorInfo* level = CreateModuleErrorInfo(language, hr, description, sourceFile, line,
                                              caught ? caught->Error() : S_OK, inner);
    if (!level) {
        // When no level can be built, the thread's slot is cleared so an older error is not
        // reported with this HRESULT.
        SetErrorInfo(0, nullptr);
        return hr;
    }
    return ReturnComError(_com_error(hr, level, false));
}

namespace
{
// The string resource's text, or the system's text for `hr` when the id is 0.
std::u16string resourceDescription(LCID language, HRESULT hr, UINT stringId)
{
    return adopt(stringId ? LoadResourceMessage(language, stringId) : GetSystemErrorMessage(language, hr));
}
} // namespace

HRESULT ReturnErrorFromResource(LCID language, HRESULT hr, UINT stringId, const OLECHAR* sourceFile, int line)
{
    const std::u16string description = resourceDescription(language, hr, stringId);
    return ReturnError(language, hr, description.c_str(), sourceFile, line, nullptr);
}

void ThrowError(LCID language, HRESULT hr, const OLECHAR* description, const OLECHAR* sourceFile, int line)
{
    // A null description is replaced by the system's text for hr.
    std::u16string text =
        description ? std::u16string(description) : adopt(GetSystemErrorMessage(language, hr));
    IErrorInfo* level = CreateModuleErrorInfo(language, hr, text.c_str(), sourceFile, line, S_OK, nullptr);
    if (!level)
        throw _com_error(hr);
    throw _com_error(hr, level, false);
}

void ThrowErrorFromResource(LCID language, HRESULT hr, UINT stringId, const OLECHAR* sourceFile, int line)
{
    const std::u16string description = resourceDescription(language, hr, stringId);
    ThrowError(language, hr, description.c_str(), sourceFile, line);
}

void ThrowIfFailed(const OLECHAR* sourceFile, int line, HRESULT hr, const OLECHAR* context)
{
    if (SUCCEEDED(hr))
        return;
    const _com_error error = MakeComError(hr, GUID_NULL, nullptr);
    SABStrShared text;
    try {
        // Produces "system text - context", for example "Unspecified error - opening file". If
        // formatting fails, the plain error is thrown without adding a level.
        text =
            SABStrFormat(u"%1 - %2").AddArgument(error.ErrorMessage().c_str()).AddArgument(context).Format();
    } catch (...) {
        throw _com_error(error);
    }
    ThrowError(userDefault, hr, text.get(), sourceFile, line);
}

BSTR GetSystemErrorMessage(LCID, HRESULT hr)
{
    // One message table serves every language here.
    std::u16string message = com::SystemMessage(hr);
    if (message.empty())
        message = hexText("Unknown error 0x%0X", hr);
    else if (message.size() > 1 && message.back() == u'\n') {
        message.pop_back();
        if (!message.empty() && message.back() == u'\r')
            message.pop_back();
    }
    return SysAllocStringLen(message.data(), UINT(message.size()));
}

BSTR LoadResourceMessage(LCID language, UINT stringId)
{
    OLECHAR buffer[1024];
    // A load that returns no characters (missing or empty resource) also falls back to "Unknown
    // Error".
    if (_res_util::ResourceManager().LoadString(language, stringId, buffer, 1024) > 0)
        return SysAllocString(buffer);
    return SysAllocString(u"Unknown Error");
}

IErrorInfo* CreateModuleErrorInfo(LCID, HRESULT hr, const OLECHAR* description, const OLECHAR* sourceFile,
                                  int line, HRESULT innerHr, IErrorInfo* innerError)
{
    const std::u16string title = moduleTitle();
    return BuildErrorInfo(hr, description, title.c_str(), sourceFile, line, GUID_NULL, nullptr, 0, innerHr,
                          innerError);
}

IErrorInfo* BuildErrorInfo(HRESULT hr, const OLECHAR* description, const OLECHAR* source,
                           const OLECHAR* sourceFile, int line, REFGUID guid, const OLECHAR* helpFile,
                           DWORD helpContext, HRESULT innerHr, IErrorInfo* innerError)
{
    CComPtr<ISExtendedErrorInfo> extended;
    CComPtr<ICreateErrorInfo> create;
    CComPtr<IErrorInfo> result;
    // The extended object supplies both interfaces itself; only if it cannot be created is plain
    // error information used, and then extended stays null so the file, line and inner chain are
    // skipped.
    if (SUCCEEDED(CoCreateInstance(CLSID_SExtendedErrorInfo, nullptr, CLSCTX_ALL, ISExtendedErrorInfo::iid,
                                   extended.out())) &&
        extended) {
        extended.QueryInterface(create);
        extended.QueryInterface(result);
    } else {
        extended.Release();
        if (SUCCEEDED(CreateErrorInfo(&create)) && create)
            create.QueryInterface(result);
    }
    if (!result)
        return nullptr;
    // Null texts become empty BSTRs, so every setter receives a valid string.
    auto wide = [](const OLECHAR* s) { return CComBSTR(s ? s : u""); };
    if (extended) {
        CComPtr<ISExtendedErrorInfo> inner;
        // An inner error that is already extended is taken as it is through the QueryInterface; a
        // plain one is copied into an extended level with no file and line −1, so the chain stays
        // all extended.
        if (innerError && FAILED(innerError->QueryInterface(ISExtendedErrorInfo::iid, inner.out()))) {
            // Plain error information below: turned into an extended level of its own.
            CComBSTR innerDescription, innerSource, innerHelpFile;
            GUID innerGuid{};
            DWORD innerContext = 0;
            innerError->GetDescription(&innerDescription);
            innerError->GetGUID(&innerGuid);
            innerError->GetHelpContext(&innerContext);
            innerError->GetHelpFile(&innerHelpFile);
            innerError->GetSource(&innerSource);
            CComPtr<IErrorInfo> converted;
            converted.Attach(BuildErrorInfo(innerHr, innerDescription, innerSource, nullptr, -1, innerGuid,
                                            innerHelpFile, innerContext, S_OK, nullptr));
            if (converted)
                converted.QueryInterface(inner);
        }
        extended->put_HRESULT(hr);
        extended->put_Source(wide(source));
        extended->put_Description(wide(description));
        extended->put_File(sourceFile ? wide(sourceFile) : CComBSTR());
        extended->put_Line(line);
        extended->put_InnerError(inner);
    }
    if (create) {
        create->SetDescription(wide(description));
        create->SetSource(wide(source));
        create->SetGUID(guid);
        create->SetHelpContext(helpContext);
        create->SetHelpFile(helpFile ? wide(helpFile) : CComBSTR());
    }
    return result.Detach();
}

// Null when info is absent or not extended; otherwise the first failed level below, as chosen by
// FindFailedInnerError.
ISExtendedErrorInfo* GetInnerError(IErrorInfo* info)
{
    if (!info)
        return nullptr;
    CComPtr<ISExtendedErrorInfo> extended;
    if (FAILED(info->QueryInterface(ISExtendedErrorInfo::iid, extended.out())))
        return nullptr;
    return FindFailedInnerError(extended);
}

// For a collection of errors, the first item whose HRESULT failed is returned; when there is no
// collection or no item failed, the error itself is returned. Either way the caller gets a new
// reference.
ISExtendedErrorInfo* FindFailedInnerError(ISExtendedErrorInfo* error)
{
    if (!error)
        return nullptr;
    CComPtr<ISExtendedErrors> collection;
    if (SUCCEEDED(error->QueryInterface(ISExtendedErrors::iid, collection.out())) && collection) {
        LONG count = 0;
        collection->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            CComPtr<ISExtendedErrorInfo> item;
            HRESULT itemResult = S_OK;
            if (SUCCEEDED(collection->get_Item(i, &item)) && item &&
                SUCCEEDED(item->get_HRESULT(&itemResult)) && FAILED(itemResult))
                return item.Detach();
        }
    }
    error->AddRef();
    return error;
}

std::u16string FormatErrorChainText(const _com_error& error, unsigned flags)
{
    CComPtr<IErrorInfo> info;
    info.Attach(error.ErrorInfo());
    CComPtr<ISExtendedErrorInfo> level;
    level.Attach(GetInnerError(info));
    std::u16string message, suffix;
    auto addHResult = [&](HRESULT hr) {
        if (flags & SA_ERRORTEXT_HRESULT)
            suffix += (suffix.empty() ? u"" : u": ") + hexText("0x%08X", hr);
    };
    // The loop keeps overwriting message with each non-empty description, so the deepest failed
    // level's text wins. Source and HRESULT come from the top level only. With flags 3, source
    // "lib.so" and 0x80004005, the suffix is "lib.so: 0x80004005".
    if (level) {
        CComPtr<ISExtendedErrorInfo> current = level;
        for (int depth = 0; current && depth < maxChainDepth; ++depth) {
            CComBSTR description;
            current->get_Description(&description);
            if (description.Length())
                message = description.view();
            CComPtr<ISExtendedErrorInfo> inner;
            current->get_InnerError(&inner);
            // A null inner makes FindFailedInnerError return null, which ends the walk.
            current.Attach(FindFailedInnerError(inner));
        }
        if (flags & SA_ERRORTEXT_SOURCE) {
            CComBSTR source;
            level->get_Source(&source);
            suffix = source.view();
        }
        HRESULT hr = S_OK;
        level->get_HRESULT(&hr);
        addHResult(hr);
    } else {
        if (flags & SA_ERRORTEXT_SOURCE)
            suffix = error.Source();
        addHResult(error.Error());
        // Without error information there is no description to read, so the system text for the
        // HRESULT is used.
        message = info ? error.Description() : error.ErrorMessage();
    }
    if (suffix.empty())
        return message;
    // The suffix, when present, goes on its own line above the message.
    return SABStr::ConcatShared(suffix.c_str(), u"\n", message.c_str()).str();
}

void ShowErrorMessageBox(void*, const OLECHAR* caption, const _com_error& error)
{
    if (uint32_t(error.Error()) == 0x80041002u)
        return;
    try {
        // Flags 0 show only the message, with no source or HRESULT prefix.
        const std::u16string text = FormatErrorChainText(error, 0);
        forms::MsgBox(QString::fromStdU16String(text), forms::msg::Critical,
                      QString::fromStdU16String(caption ? caption : u""));
    } catch (...) {
    }
}

void GetModuleFileTitle(OLECHAR* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    // Finds the module that contains this function itself, so the name belongs to this library and
    // not to the process executable.
    const std::string path =
        com::ModulePath(com::ModuleOfAddress(reinterpret_cast<const void*>(&GetModuleFileTitle)));
    const std::u16string title = com::ToUtf16(std::filesystem::path(path).filename().string());
    // The name is cut to size − 1 characters: with size 4, "abcdef.so" is copied as "abc".
    const size_t copied = title.size() < size ? title.size() : size - 1;
    title.copy(buffer, copied);
    buffer[copied] = 0;
    buffer[size - 1] = 0;
}
