/*
 * Exposes a recent-file list to COM clients through IRecentFiles, including late-bound calls. A
 * dispatch table maps member names and ids to the methods, with small thunks for arguments that
 * need conversion. Every method works on list_ under lock_. Texts cross as BSTRs, and a null BSTR
 * stays distinct from an empty one both ways. CopyTo snapshots the entries under the lock and then
 * fills the destination through its own interface without the lock held; Clone is a new object
 * followed by CopyTo.
 */
#include "recent_files.h"

#include "ruzo_zedu/lib/enum_bstr.h"
#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/variantutil.h"

#include "com/client_calls.h"
#include "com/client_query.h"
#include "com/dispatch_shapes.h"

using namespace com::dispatch;

namespace recent_files
{
namespace
{
// Optional out arguments arrive without a reference when they are missing.
template <class T> T* optionalOut(VARIANT& v)
{
    // Any argument that is not a reference gives a null pointer, so the method skips writing that
    // output.
    return (v.vt & VT_BYREF) ? static_cast<T*>(v.byref) : nullptr;
}

HRESULT addFileThunk(void* self, VARIANT* a)
{
    // A first argument that is not a BSTR becomes a null name, and AddFile passes it on as
    // nullptr.
    return static_cast<IRecentFiles*>(self)->AddFile(a[0].vt == VT_BSTR ? a[0].bstrVal : nullptr,
                                                     optionalOut<LONG>(a[1]));
}
HRESULT newEnumThunk(void* self, VARIANT* a)
{
    return static_cast<IRecentFiles*>(self)->NewEnum(
        optionalOut<IEnumBSTR*>(a[0]), optionalOut<IEnumBSTR*>(a[1]), optionalOut<IEnumBSTR*>(a[2]));
}
HRESULT copyToThunk(void* self, VARIANT* a)
{
    CComPtr<IRecentFiles> destination;
    // Only a non-null object is queried; a type mismatch comes only from a failed query. Any other
    // argument leaves destination null, which CopyTo answers with E_POINTER.
    if ((a[0].vt == VT_DISPATCH || a[0].vt == VT_UNKNOWN) && a[0].punkVal &&
        FAILED(com::QueryClient(a[0].punkVal, destination)))
        return DISP_E_TYPEMISMATCH;
    return static_cast<IRecentFiles*>(self)->CopyTo(destination);
}

// Each Param array lists a member's arguments in call order. Retval marks the one returned as the
// call's value, and Optional marks those that may be left out.
constexpr Param fileNameGet[] = {{u"idx", VT_I4, In}, {u"pVal", VT_BSTR, Out | Retval}};
constexpr Param textGet[] = {{u"vIndex", VT_VARIANT, In}, {u"pVal", VT_BSTR, Out | Retval}};
constexpr Param textPut[] = {{u"vIndex", VT_VARIANT, In}, {u"newVal", VT_BSTR, In}};
constexpr Param addFileParams[] = {{u"bstrFilename", VT_BSTR, In}, {u"pAddedIdx", VT_I4, Out | Optional}};
constexpr Param removeFileParams[] = {{u"vIndex", VT_VARIANT, In}};
constexpr Param newEnumParams[] = {{u"ppEnumFileNames", VT_UNKNOWN, Out | Optional},
                                   {u"ppEnumFilePaths", VT_UNKNOWN, Out | Optional},
                                   {u"ppEnumOptions", VT_UNKNOWN, Out | Optional}};
constexpr Param copyToParams[] = {{u"pRecentFilesCopy", VT_DISPATCH, In}};
constexpr Param cloneParams[] = {{u"ppRecentFilesCopy", VT_DISPATCH, Out | Retval}};

// A property's get and put share one id, such as MaxCount at 3. Members whose arguments map
// directly use ThunkOf; the rest use the thunks above.
constexpr Member members[] = {
    {u"RegKey", 1, PropPut, shapes::put<VT_BSTR>, ThunkOf<&IRecentFiles::put_RegKey>},
    {u"FlushToRegistry", 2, Method, shapes::none, ThunkOf<&IRecentFiles::FlushToRegistry>},
    {u"MaxCount", 3, PropGet, shapes::get<VT_I4>, ThunkOf<&IRecentFiles::get_MaxCount>},
    {u"MaxCount", 3, PropPut, shapes::put<VT_I4>, ThunkOf<&IRecentFiles::put_MaxCount>},
    {u"FileCount", 4, PropGet, shapes::get<VT_I4>, ThunkOf<&IRecentFiles::get_FileCount>},
    {u"FileName", 5, PropGet, fileNameGet, ThunkOf<&IRecentFiles::get_FileName>},
    {u"FilePath", 6, PropGet, textGet, ThunkOf<&IRecentFiles::get_FilePath>},
    {u"FilePath", 6, PropPut, textPut, ThunkOf<&IRecentFiles::put_FilePath>},
    {u"Option", 11, PropGet, textGet, ThunkOf<&IRecentFiles::get_Option>},
    {u"Option", 11, PropPut, textPut, ThunkOf<&IRecentFiles::put_Option>},
    {u"AddFile", 7, Method, addFileParams, addFileThunk},
    {u"RemoveFile", 8, Method, removeFileParams, ThunkOf<&IRecentFiles::RemoveFile>},
    {u"NewEnum", 10, Method, newEnumParams, newEnumThunk},
    {u"CopyTo", 12, Method, copyToParams, copyToThunk},
    {u"Clone", 13, Method, cloneParams, ThunkOf<&IRecentFiles::Clone>},
    {u"RemoveAll", 14, Method, shapes::none, ThunkOf<&IRecentFiles::RemoveAll>},
};
} // namespace

const InterfaceTable recentFilesTable{IRecentFiles::iid, u"IRecentFiles", members};
} // namespace recent_files

namespace
{
BSTR copyText(const CRecentFileListEx::Text& text)
{
    // An absent text gives a null BSTR. A present empty text gives a zero-length BSTR that is not
    // null, which is how callers tell the two apart.
    return text ? SysAllocStringLen(text->data(), UINT(text->size())) : nullptr;
}

CRecentFileListEx::Text optionalText(BSTR text)
{
    // A null BSTR becomes an empty optional, while "" stays a present empty string.
    return text ? CRecentFileListEx::Text(std::u16string(text, SysStringLen(text))) : std::nullopt;
}

HRESULT fromWin32(LONG result)
{
    // Maps a Win32 code to an HRESULT: for example, 2 becomes 0x80070002.
    return result == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(result);
}

CEnumBSTROnCComBSTRVector::Names namesOf(const CRecentFileListEx& list,
                                         CRecentFileListEx::Text (CRecentFileListEx::*get)(LONG) const)
{
    CEnumBSTROnCComBSTRVector::Names names;
    // An entry with no text appears in the enumeration as an empty string, so all three
    // enumerators have GetCount() items.
    for (LONG i = 0; i < list.GetCount(); ++i)
        names.push_back((list.*get)(i).value_or(u""));
    return names;
}
} // namespace

using Lock = std::lock_guard<std::mutex>;

HRESULT CRecentFiles::put_RegKey(BSTR path)
{
    if (!path)
        return E_INVALIDARG;
    Lock lock(lock_);
    return fromWin32(list_.SetKeyPath(path));
}

HRESULT CRecentFiles::FlushToRegistry()
{
    Lock lock(lock_);
    return fromWin32(list_.Save());
}

HRESULT CRecentFiles::get_MaxCount(LONG* count)
{
    if (!count)
        return E_POINTER;
    Lock lock(lock_);
    *count = list_.GetMaxCount();
    return S_OK;
}

HRESULT CRecentFiles::put_MaxCount(LONG count)
{
    Lock lock(lock_);
    return fromWin32(list_.SetMaxCount(count));
}

HRESULT CRecentFiles::get_FileCount(LONG* count)
{
    if (!count)
        return E_POINTER;
    Lock lock(lock_);
    *count = list_.GetCount();
    return S_OK;
}

HRESULT CRecentFiles::get_FileName(LONG idx, BSTR* name)
{
    if (!name)
        return E_POINTER;
    Lock lock(lock_);
    const CRecentFileListEx::Text text = list_.GetName(idx);
    *name = copyText(text);
    // A null result is an error only when there was text to copy. If GetName gives nothing, the
    // name is null and the call still succeeds.
    return text && !*name ? E_OUTOFMEMORY : S_OK;
}

// A VT_I4 is taken as the index as it stands. A VT_BSTR is looked up by name, with a null BSTR
// searched as "". The name's index may be negative, and callers check it. byName tells them which
// form was given. Any other type, or a failed VariantDereference, gives E_INVALIDARG.
HRESULT CRecentFiles::resolve(const VARIANT& given, LONG* index, bool* byName)
{
    VARIANT v{};
    if (FAILED(VariantDereference(&v, &given)))
        return E_INVALIDARG;
    *byName = v.vt == VT_BSTR;
    if (v.vt == VT_I4)
        *index = v.lVal;
    else if (v.vt == VT_BSTR)
        *index = list_.FindName(v.bstrVal ? v.bstrVal : u"");
    else
        return E_INVALIDARG;
    return S_OK;
}

HRESULT CRecentFiles::getText(const VARIANT& vIndex, BSTR* text,
                              CRecentFileListEx::Text (CRecentFileListEx::*get)(LONG) const)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    Lock lock(lock_);
    LONG index = -1;
    bool byName = false;
    // The single range check also covers a name that was not found, since that gives a negative
    // index.
    if (FAILED(resolve(vIndex, &index, &byName)) || index < 0 || index >= list_.GetCount())
        return E_INVALIDARG;
    const CRecentFileListEx::Text value = (list_.*get)(index);
    *text = copyText(value);
    return value && !*text ? E_OUTOFMEMORY : S_OK;
}

HRESULT CRecentFiles::putText(const VARIANT& vIndex, BSTR text,
                              void (CRecentFileListEx::*set)(LONG, const OLECHAR*))
{
    Lock lock(lock_);
    LONG index = -1;
    bool byName = false;
    if (FAILED(resolve(vIndex, &index, &byName)) || index < 0 || index >= list_.GetCount())
        return E_INVALIDARG;
    const CRecentFileListEx::Text value = optionalText(text);
    (list_.*set)(index, value ? value->c_str() : nullptr);
    return S_OK;
}

HRESULT CRecentFiles::get_FilePath(VARIANT vIndex, BSTR* path)
{
    return getText(vIndex, path, &CRecentFileListEx::GetPath);
}

HRESULT CRecentFiles::put_FilePath(VARIANT vIndex, BSTR path)
{
    return putText(vIndex, path, &CRecentFileListEx::SetPath);
}

HRESULT CRecentFiles::get_Option(VARIANT vIndex, BSTR* option)
{
    return getText(vIndex, option, &CRecentFileListEx::GetOption);
}

HRESULT CRecentFiles::put_Option(VARIANT vIndex, BSTR option)
{
    return putText(vIndex, option, &CRecentFileListEx::SetOption);
}

HRESULT CRecentFiles::AddFile(BSTR bstrFilename, LONG* pAddedIdx)
{
    Lock lock(lock_);
    const CRecentFileListEx::Text name = optionalText(bstrFilename);
    const LONG added = list_.Add(name ? name->c_str() : nullptr);
    if (pAddedIdx)
        *pAddedIdx = added;
    // The added index is written even when it is negative and the call fails.
    return added < 0 ? E_FAIL : S_OK;
}

HRESULT CRecentFiles::RemoveFile(VARIANT vIndex)
{
    Lock lock(lock_);
    LONG index = -1;
    bool byName = false;
    if (const HRESULT hr = resolve(vIndex, &index, &byName); FAILED(hr))
        return hr;
    // Only a name that is not found fails here; a numeric index goes straight to RemoveAt.
    if (byName && index < 0)
        return E_FAIL;
    list_.RemoveAt(index);
    return S_OK;
}

HRESULT CRecentFiles::NewEnum(IEnumBSTR** ppEnumFileNames, IEnumBSTR** ppEnumFilePaths,
                              IEnumBSTR** ppEnumOptions)
{
    // At least one enumerator must be asked for. Each one asked for is built from its own snapshot
    // of the list, taken under the lock.
    if (!ppEnumFileNames && !ppEnumFilePaths && !ppEnumOptions)
        return E_POINTER;
    struct Wanted {
        IEnumBSTR** out;
        CRecentFileListEx::Text (CRecentFileListEx::*get)(LONG) const;
    } wanted[] = {{ppEnumFileNames, &CRecentFileListEx::GetName},
                  {ppEnumFilePaths, &CRecentFileListEx::GetPath},
                  {ppEnumOptions, &CRecentFileListEx::GetOption}};
    SA_GUARD_BEGIN
    Lock lock(lock_);
    for (const Wanted& w : wanted)
        if (w.out)
            if (const HRESULT hr = CEnumBSTROnCComBSTRVector::Create(namesOf(list_, w.get), w.out);
                FAILED(hr))
                return hr;
    SA_GUARD_END
}

HRESULT CRecentFiles::CopyTo(IRecentFiles* pRecentFilesCopy)
{
    if (!pRecentFilesCopy)
        return E_POINTER;
    // The destination is a client's list: its code may drop this list or set an error.
    return com::CallingClients(static_cast<IRecentFiles*>(this), [&] { return copyInto(*pRecentFilesCopy); });
}

HRESULT CRecentFiles::copyInto(IRecentFiles& destination)
{
    CComPtr<IUnknown> mine, theirs;
    // Both sides are compared as IUnknown, so copying a list into itself returns at once without
    // emptying it.
    static_cast<IRecentFiles*>(this)->QueryInterface(IUnknown::iid, mine.out());
    if (SUCCEEDED(com::QueryClient(&destination, theirs)) && mine.get() == theirs.get())
        return S_OK;
    // A snapshot taken under this list's lock; the destination is called without it.
    std::vector<CRecentFileListEx::Entry> entries;
    CRecentFileListEx::Text keyPath;
    {
        Lock lock(lock_);
        keyPath = list_.KeyPath();
        for (LONG i = 0; i < list_.GetCount(); ++i)
            entries.push_back({list_.GetName(i), list_.GetPath(i), list_.GetOption(i)});
    }
    // An entry the destination refuses is a copy that failed: its own error says why.
    if (const HRESULT hr = destination.RemoveAll(); FAILED(hr))
        return hr;
    // The key path is copied only when the source has one.
    if (keyPath)
        destination.put_RegKey(CComBSTR(std::u16string_view(*keyPath)));
    // Oldest first, so that the destination ends in the source's order.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        // Entries without a name cannot be added and are skipped.
        if (!it->name)
            continue;
        LONG added = -1;
        if (const HRESULT hr = destination.AddFile(CComBSTR(std::u16string_view(*it->name)), &added);
            FAILED(hr))
            return hr;
        // A negative index means the destination took the name without adding an entry, so no path
        // or option is set for it.
        if (added < 0)
            continue;
        CComVariant index(added);
        // An absent path or option becomes a null BSTR, which the destination's setters keep as
        // absent rather than empty.
        CComBSTR path = it->path ? CComBSTR(std::u16string_view(*it->path)) : CComBSTR();
        CComBSTR option = it->option ? CComBSTR(std::u16string_view(*it->option)) : CComBSTR();
        if (const HRESULT hr = destination.put_FilePath(index, path); FAILED(hr))
            return hr;
        if (const HRESULT hr = destination.put_Option(index, option); FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CRecentFiles::Clone(IRecentFiles** ppRecentFilesCopy)
{
    if (!ppRecentFilesCopy)
        return E_POINTER;
    *ppRecentFilesCopy = nullptr;
    CComPtr<IRecentFiles> copy;
    // The new list starts empty, and CopyTo fills it. Detach then hands the only reference to the
    // caller.
    if (const HRESULT hr = com::Create<CRecentFiles>(nullptr, IRecentFiles::iid, copy.out()); FAILED(hr))
        return hr;
    if (const HRESULT hr = CopyTo(copy); FAILED(hr))
        return hr;
    *ppRecentFilesCopy = copy.Detach();
    return S_OK;
}

HRESULT CRecentFiles::RemoveAll()
{
    Lock lock(lock_);
    // Empties the list in memory only.
    list_.RemoveAllEntries();
    return S_OK;
}
