#include "com/data_transfer.h"

#include "com/bstr.h"
#include "com/callout_lock.h"
#include "com/client_calls.h"
#include "com/enumerator.h"
#include "com/object.h"
#include "com/task_memory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace
{

struct CopyStatData {
    static HRESULT copy(STATDATA* to, const STATDATA* from)
    {
        *to = *from;
        to->formatetc.ptd = nullptr;
        if (to->pAdvSink)
            to->pAdvSink->AddRef();
        return S_OK;
    }
    static void destroy(STATDATA* item)
    {
        if (item->pAdvSink)
            item->pAdvSink->Release();
    }
};

// Connections numbered from 1; the holder tells each sink when asked to. The sinks are
// clients' objects: they are taken, copied and dropped as SharedRef, so that none of their
// code runs under the holder's lock. A sink may own the last reference to the holder and drop
// it from inside any call: every member that runs a sink's code holds the holder for its call,
// and one that succeeds leaves no error a sink set meanwhile (CallingClients).
class DataAdviseHolder : public com::ObjectRoot, public IDataAdviseHolder
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<DataAdviseHolder, IDataAdviseHolder>(this, iid); }
    void FinalRelease()
    {
        Connections dropped;
        {
            com::CalloutGuard lock(mutex_);
            dropped.swap(connections_);
        }
    }

    HRESULT Advise(IDataObject*, FORMATETC* format, DWORD flags, IAdviseSink* sink,
                   DWORD* connection) override
    {
        if (!format || !sink || !connection)
            return E_INVALIDARG;
        return Calling([&] {
            Connection item{*format, flags, com::SharedRef<IAdviseSink>(sink)};
            item.format.ptd = nullptr;
            com::CalloutGuard lock(mutex_);
            *connection = next_++;
            connections_.emplace(*connection, std::move(item));
            return S_OK;
        });
    }
    HRESULT Unadvise(DWORD connection) override
    {
        // The sink's last reference, if this is it, is released after the lock: its Release
        // may unadvise another connection.
        return Calling([&] {
            com::CalloutGuard lock(mutex_);
            return connections_.erase(connection) == 0 ? OLE_E_NOCONNECTION : S_OK;
        });
    }
    HRESULT EnumAdvise(IEnumSTATDATA** result) override
    {
        using Enum = com::Enumerator<IEnumSTATDATA, CopyStatData, com::ObjectRoot>;
        return Calling([&] {
            auto items = std::make_shared<Enum::Items>();
            for (const auto& [id, item] : snapshot()) {
                STATDATA copy{item.format, item.flags, item.sink.Counted().Detach(), id};
                items->items.push_back(copy);
            }
            return Enum::Make(std::move(items), result);
        });
    }
    HRESULT SendOnDataChange(IDataObject* data, DWORD, DWORD) override
    {
        // A copy, each sink held by it: a sink told of the change may drop its own or
        // another's connection, which must not release a sink still to be told.
        return Calling([&] {
            for (auto& [id, item] : snapshot()) {
                FORMATETC format = item.format;
                STGMEDIUM medium{};
                if (data && SUCCEEDED(data->GetData(&format, &medium))) {
                    item.sink->OnDataChange(&format, &medium);
                    ReleaseStgMedium(&medium);
                } else {
                    item.sink->OnDataChange(&format, &medium);
                }
            }
            return S_OK;
        });
    }

  private:
    template <class Member> HRESULT Calling(Member&& member)
    {
        return com::CallingClients(static_cast<IDataAdviseHolder*>(this), std::forward<Member>(member));
    }

    struct Connection {
        FORMATETC format;
        DWORD flags;
        com::SharedRef<IAdviseSink> sink;
    };
    using Connections = std::map<DWORD, Connection>;
    Connections snapshot()
    {
        com::CalloutGuard lock(mutex_);
        return connections_;
    }

    com::CalloutMutex mutex_;
    Connections connections_;
    DWORD next_ = 1;
};

std::u16string Folded(LPCOLESTR name)
{
    std::u16string folded;
    for (; *name; ++name)
        folded.push_back(*name >= u'a' && *name <= u'z' ? char16_t(*name - 32) : *name);
    return folded;
}

} // namespace

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    // The medium is emptied before anything it held is let go: its owner's Release may free
    // the medium's own storage.
    const STGMEDIUM taken = *medium;
    medium->tymed = TYMED_NULL;
    medium->handle = nullptr;
    medium->pUnkForRelease = nullptr;
    if (taken.pUnkForRelease) {
        taken.pUnkForRelease->Release();
        return;
    }
    switch (taken.tymed) {
    case TYMED_HGLOBAL:
        GlobalFree(taken.hGlobal);
        break;
    case TYMED_FILE:
        CoTaskMemFree(taken.lpszFileName);
        break;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
        if (taken.pstm)
            taken.pstm->Release();
        break;
    default:
        break;
    }
}

namespace
{

struct FormatTable {
    std::mutex mutex;
    std::map<std::u16string, UINT> numbers; // by folded name
    std::map<UINT, std::u16string> names;   // as first registered
};
FormatTable& Formats()
{
    static FormatTable table;
    return table;
}

} // namespace

HRESULT com::GiveGlobalBlock(const void* bytes, size_t size, size_t zeros, STGMEDIUM* medium)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size + zeros);
    if (!block)
        return E_OUTOFMEMORY;
    if (size)
        std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

UINT RegisterClipboardFormatW(LPCOLESTR name)
{
    if (!name || !*name)
        return 0;
    auto& table = Formats();
    std::lock_guard lock(table.mutex);
    std::u16string folded = Folded(name);
    if (const auto known = table.numbers.find(folded); known != table.numbers.end())
        return known->second;
    // The numbers of registered formats end at 0xFFFF: a name past them is not kept.
    const UINT number = UINT(0xC000 + table.numbers.size());
    if (number > 0xFFFF)
        return 0;
    table.numbers.emplace(std::move(folded), number);
    table.names.emplace(number, std::u16string(name));
    return number;
}

int GetClipboardFormatNameW(UINT format, LPOLESTR name, int capacity)
{
    if (!name || capacity <= 0)
        return 0;
    auto& table = Formats();
    std::lock_guard lock(table.mutex);
    const auto found = table.names.find(format);
    if (found == table.names.end()) {
        name[0] = 0;
        return 0;
    }
    const int length = int(std::min<size_t>(found->second.size(), size_t(capacity - 1)));
    std::copy_n(found->second.begin(), length, name);
    name[length] = 0;
    return length;
}

HRESULT CreateDataAdviseHolder(IDataAdviseHolder** holder)
{
    if (!holder)
        return E_POINTER;
    *holder = nullptr;
    com::Object<DataAdviseHolder>* made = nullptr;
    if (const HRESULT hr = com::Object<DataAdviseHolder>::Make(&made); FAILED(hr))
        return hr;
    return made->QueryInterface(IDataAdviseHolder::iid, reinterpret_cast<void**>(holder));
}
