/*
 * Opens a registry key below a root and path on demand, and reads, writes and deletes its string
 * values through the one open handle. Open keeps that handle until Close, SetPath or the
 * destructor releases it. The value methods use whatever handle Open left, so Open comes first.
 * DeleteKey runs Process(RegDeleteValues) and then removes the key by its path.
 */
#include "reg_options.h"

#include <vector>

CRegOptions::~CRegOptions()
{
    Close();
}

void CRegOptions::SetPath(const OLECHAR* path)
{
    Close();
    // Closing first means a handle is never left open on a path the object no longer names.
    path_ = path ? std::optional<std::u16string>(path) : std::nullopt;
}

HRESULT CRegOptions::Open(RegProcessMode mode)
{
    // An open handle is reused as it is, even when it was opened for reading and this call asks
    // for a writing mode.
    if (handle_)
        return S_OK;
    const std::optional<std::u16string> path = PathText();
    if (!path)
        return HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER);
    LONG result = ERROR_SUCCESS;
    if (mode == RegLoad) {
        result = RegOpenKeyExW(root_, path->c_str(), 0, KEY_READ, &handle_);
    } else {
        DWORD disposition = 0;
        result = RegCreateKeyExW(root_, path->c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &handle_,
                                 &disposition);
    }
    opened_ = result == ERROR_SUCCESS;
    // On failure the handle is reset, so Close and a later Open see no key.
    if (!opened_) {
        handle_ = 0;
        return HRESULT_FROM_WIN32(result);
    }
    return S_OK;
}

void CRegOptions::Close()
{
    if (handle_)
        RegCloseKey(handle_);
    handle_ = 0;
}

std::optional<std::u16string> CRegOptions::ReadString(const OLECHAR* name,
                                                      const std::optional<std::u16string>& fallback)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(handle_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return fallback;
    std::vector<BYTE> data(size + 2);
    if (RegQueryValueExW(handle_, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return fallback;
    // The data read whole as UTF-16, bounded by its size, without the terminators it ends
    // with: a zero inside is part of the text, for the caller to take or refuse.
    std::u16string text(reinterpret_cast<const char16_t*>(data.data()), size / 2);
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

LONG CRegOptions::WriteString(const OLECHAR* name, const std::u16string& text)
{
    // The byte count includes the terminating 0: "ab" writes 6 bytes.
    return RegSetValueExW(handle_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * 2));
}

LONG CRegOptions::WriteStringIfEmpty(const OLECHAR* name, const std::u16string& text)
{
    const std::optional<std::u16string> held = ReadString(name, std::nullopt);
    if (held && !held->empty())
        return ERROR_SUCCESS;
    return WriteString(name, text);
}

HRESULT CRegOptions::DeleteKey()
{
    const HRESULT hr = Process(RegDeleteValues);
    const std::optional<std::u16string> path = PathText();
    if (FAILED(hr) || !path)
        return hr;
    const LONG result = RegDeleteKeyW(root_, path->c_str());
    // A key that is already gone counts as deleted.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(result);
}
