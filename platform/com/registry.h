// The registry: a tree of keys with typed values under the roots HKEY_CLASSES_ROOT,
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_USERS, kept in one SQLite database so that
// it is transactional and safe across processes. Key and value names compare without
// regard to ASCII case and keep their spelling. The database lives in the folder named by
// the environment variable TESMOCAD_REGISTRY_DIR, else in ~/.config/tesmocad; a folder
// that cannot be written gives a read-only registry (writes answer ERROR_ACCESS_DENIED).
// Results are platform error codes (ERROR_*), as the platform registry answers.
#pragma once

#include "com/types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Key handles are 32-bit numbers from a handle table; the roots are fixed numbers.
using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

extern "C" {
LONG RegOpenKeyExW(HKEY key, LPCOLESTR subKey, DWORD options, DWORD access, HKEY* result);
LONG RegCreateKeyExW(HKEY key, LPCOLESTR subKey, DWORD reserved, LPOLESTR keyClass, DWORD options,
                     DWORD access, void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
LONG RegSetValueExW(HKEY key, LPCOLESTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// `size` in: the buffer's bytes; out: the value's bytes. ERROR_MORE_DATA when it does not fit.
LONG RegQueryValueExW(HKEY key, LPCOLESTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegDeleteValueW(HKEY key, LPCOLESTR name);
// Deletes a key without sub-keys (ERROR_ACCESS_DENIED when it has some).
LONG RegDeleteKeyW(HKEY key, LPCOLESTR subKey);
// Deletes a key with everything below it; a null or empty `subKey` empties `key` itself.
LONG RegDeleteTreeW(HKEY key, LPCOLESTR subKey);
// `nameLength` in: buffer characters; out: characters written without the terminator.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPOLESTR name, DWORD* nameLength, DWORD* reserved,
                   LPOLESTR keyClass, DWORD* classLength, void* lastWriteTime);
LONG RegEnumValueW(HKEY key, DWORD index, LPOLESTR name, DWORD* nameLength, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* size);
LONG RegQueryInfoKeyW(HKEY key, DWORD* subKeys, DWORD* values);
}

namespace com::registry
{
struct Value {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Convenience over the calls above for paths like u"CLSID\\{...}\\InprocServer32".
std::optional<std::u16string> ReadString(HKEY root, std::u16string_view path, std::u16string_view name = u"");
LONG WriteString(HKEY root, std::u16string_view path, std::u16string_view name, std::u16string_view value);
bool KeyExists(HKEY root, std::u16string_view path);
std::vector<std::u16string> SubKeyNames(HKEY root, std::u16string_view path);
std::vector<Value> Values(HKEY root, std::u16string_view path);

// Runs `work` (calls of this process on the registry) as one transaction: when it answers
// anything but ERROR_SUCCESS, none of its writes stay.
LONG ApplyAll(const std::function<LONG()>& work);

// The folder of the registry database currently in use.
std::string Folder();
// Text form of a whole root (or of everything), one key per block:
//   [HKEY_CLASSES_ROOT\CLSID\{...}]
//   @="default value"
//   "ThreadingModel"="Both"
//   "Count"=dword:00000005
//   "Data"=hex:01,02
//   "List"=hex(7):...
std::string Dump(std::u16string_view root = u"");
// Reads the text form back; keys are created, values set. A line "[-path]" deletes the
// key. ERROR_INVALID_DATA for a line it cannot read (nothing is written then).
LONG Import(const std::string& text);
} // namespace com::registry
