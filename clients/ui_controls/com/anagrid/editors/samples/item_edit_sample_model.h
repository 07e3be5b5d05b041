// An item-editor model of our own, for tests and measurements: named items with a separator,
// the model's events, a log of every call that asks or changes something, and answers and
// failures its user sets up. It does what it is asked: removes, moves and pastes (the pasted
// data's text split at the separator) and tells the editors through its events.
#pragma once

#include "editors/itemedit/item_edit_contract.h"

#include "com/connection_point.h"
#include "com/events.h"
#include "com/global_memory.h"
#include "com/object.h"
#include "com/ptr.h"
#include "com/utf.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace editorsamples
{

// An edit item that holds only a public name. Its status always reads as IES_UNKNOWN, and
// SetStatus accepts any value without keeping it.
class NamedItem : public com::ModuleObjectRoot, public IEditItem
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<NamedItem, IEditItem>(this, iid); }
    static CComPtr<IEditItem> Make(std::u16string name)
    {
        com::Object<NamedItem>* made = nullptr;
        com::Object<NamedItem>::Make(&made);
        made->name = std::move(name);
        return CComPtr<IEditItem>(made);
    }
    HRESULT GetName(BSTR* text) override
    {
        return text ? (*text = SysAllocString(name.c_str()), S_OK) : E_POINTER;
    }
    // A null BSTR becomes an empty name.
    HRESULT SetName(BSTR text) override { return name = text ? text : u"", S_OK; }
    HRESULT GetStatus(EI_STATUS* status) override
    {
        return status ? (*status = IES_UNKNOWN, S_OK) : E_POINTER;
    }
    HRESULT SetStatus(EI_STATUS) override { return S_OK; }

    std::u16string name;
};

// Holds the item list together with a connection point container. Its one connection point, for
// DIID__IItemEditModelEvents, is where RemoveItems, MoveItems and Paste fire their events after
// changing items.
class ItemsModel : public com::ModuleObjectRoot,
                   public IItemEditModel,
                   public com::BasicConnectionPointContainerImpl<com::ModuleObjectRoot>
{
  public:
    // The connection point is added during construction, so it already exists before any caller
    // can look it up; events_ refers to it for the object's whole life.
    ItemsModel() : events_(AddConnectionPoint(DIID__IItemEditModelEvents)) {}
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<ItemsModel, IItemEditModel, IConnectionPointContainer>(this, iid);
    }
    // Each name is wrapped in a NamedItem in the given order, the separator defaults to a comma,
    // and the raw object comes back through model for setup and inspection.
    static CComPtr<IItemEditModel> Make(ItemsModel** model, const std::vector<std::u16string>& names,
                                        std::u16string separator = u",")
    {
        com::Object<ItemsModel>* made = nullptr;
        com::Object<ItemsModel>::Make(&made);
        made->separator = std::move(separator);
        for (const std::u16string& name : names)
            made->items.push_back(NamedItem::Make(name));
        *model = made;
        return CComPtr<IItemEditModel>(made);
    }

    std::vector<std::u16string> Names() const
    {
        std::vector<std::u16string> names;
        for (const auto& item : items)
            names.push_back(static_cast<NamedItem*>(item.get())->name);
        return names;
    }
    // Each LONG becomes a VT_I4 argument in the given order. For example, removing two items at
    // index 1 fires with {1, 2}.
    HRESULT Fire(DISPID id, std::vector<LONG> values)
    {
        std::vector<VARIANT> arguments(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            arguments[i].vt = VT_I4;
            arguments[i].lVal = values[i];
        }
        return com::FireEvent(events_, id, arguments);
    }

    std::u16string separator;
    std::vector<CComPtr<IEditItem>> items;
    // Every call but the reads of separator and items, as "Name(args)" without the id.
    std::vector<std::string> calls;
    // Parallel to calls: entry i is the idCtl that was passed with calls[i].
    std::vector<LONG> callers; // the idCtl of each logged call
    // Run after each call is logged, inside it: what the model's owner does meanwhile.
    std::function<void(const std::string& call)> duringCall;
    // The count is bumped before the null check, so even a call answered with E_POINTER counts.
    int countReads = 0; // one per rebuild of an editor's text
    // CanMove reports this value; MoveItems itself never consults it. pasteAnswer plays the same
    // part for CanPaste.
    BOOL moveAnswer = TRUE;
    BOOL pasteAnswer = TRUE;
    // A failure code here makes RemoveItems log and return that code without changing items or
    // firing an event; pasteResult does the same for Paste.
    HRESULT removeResult = S_OK;
    HRESULT pasteResult = S_OK;
    CComPtr<IDataObject> copyData; // what Copy hands out

    // Run inside each read, once its answer is made; the read's name.
    std::function<void(const char* read)> duringRead;

    // The control id of a read is ignored and not logged.
    HRESULT GetSeparator(LONG, BSTR* text) override
    {
        if (!text)
            return E_POINTER;
        *text = SysAllocString(separator.c_str());
        return read("GetSeparator");
    }
    HRESULT GetItemCount(LONG, LONG* count) override
    {
        ++countReads;
        if (!count)
            return E_POINTER;
        *count = LONG(items.size());
        return read("GetItemCount");
    }
    // An index outside the list yields a null item and still S_OK; with three items, index 3 gives
    // null. A found item is AddRef'd, so the caller holds its own reference.
    HRESULT GetItem(LONG, LONG index, IEditItem** item) override
    {
        if (!item)
            return E_POINTER;
        *item = index >= 0 && size_t(index) < items.size() ? items[size_t(index)].get() : nullptr;
        if (*item)
            (*item)->AddRef();
        return read("GetItem");
    }
    // Erases the range [index, index + count) and then fires OnItemsRemoved with the same two
    // numbers. With A, B, C, RemoveItems(1, 1) leaves A, C and fires {1, 1}; the fire's result is
    // what the caller gets.
    HRESULT RemoveItems(LONG id, LONG index, LONG count) override
    {
        log(id, "RemoveItems(" + std::to_string(index) + ", " + std::to_string(count) + ")");
        if (FAILED(removeResult))
            return removeResult;
        items.erase(items.begin() + index, items.begin() + index + count);
        return Fire(DISPID_OnItemsRemoved, {index, count});
    }
    // The moved block is cut out first, so to indexes the shortened list. With A, B, C, D,
    // MoveItems(0, 2, 1) cuts A, B, leaves C, D, and inserts at 1, which gives C, A, B, D;
    // OnItemsMoved then fires {0, 2, 1}.
    HRESULT MoveItems(LONG id, LONG from, LONG count, LONG to) override
    {
        log(id, "MoveItems(" + std::to_string(from) + ", " + std::to_string(count) + ", " +
                    std::to_string(to) + ")");
        std::vector<CComPtr<IEditItem>> moved(items.begin() + from, items.begin() + from + count);
        items.erase(items.begin() + from, items.begin() + from + count);
        items.insert(items.begin() + to, moved.begin(), moved.end());
        return Fire(DISPID_OnItemsMoved, {from, count, to});
    }
    HRESULT CanMove(LONG id, LONG from, LONG count, LONG to, BOOL* can) override
    {
        log(id, "CanMove(" + std::to_string(from) + ", " + std::to_string(count) + ", " + std::to_string(to) +
                    ")");
        return can ? (*can = moveAnswer, S_OK) : E_POINTER;
    }
    HRESULT Copy(LONG id, LONG index, LONG count, IDataObject** data) override
    {
        log(id, "Copy(" + std::to_string(index) + ", " + std::to_string(count) + ")");
        // CopyTo hands the caller its own reference to whatever copyData was set to.
        return copyData.CopyTo(data);
    }
    HRESULT CanPaste(LONG id, IDataObject*, BOOL* can) override
    {
        log(id, "CanPaste");
        return can ? (*can = pasteAnswer, S_OK) : E_POINTER;
    }
    // The text of the data is split at the separator. A negative index appends, and an index past
    // the end is clamped to it. With A, B, the text "X, Y" and index 5, the insert point is 2, the
    // list becomes A, B, X, Y, and OnItemsAdded fires {2, 2}. No names means no event.
    HRESULT Paste(LONG id, IDataObject* data, LONG index) override
    {
        log(id, "Paste(" + std::to_string(index) + ")");
        if (FAILED(pasteResult))
            return pasteResult;
        const std::vector<std::u16string> names = split(textOf(data));
        const LONG at = index < 0 ? LONG(items.size()) : std::min(index, LONG(items.size()));
        for (size_t i = 0; i < names.size(); ++i)
            items.insert(items.begin() + at + LONG(i), NamedItem::Make(names[i]));
        return names.empty() ? S_OK : Fire(DISPID_OnItemsAdded, {at, LONG(names.size())});
    }
    // The notification calls only log. Their positions are recorded only for OnDoubleClick's index
    // and OnSelChange's range.
    HRESULT OnContextMenu(LONG id, LONG, LONG) override { return log(id, "OnContextMenu"), S_OK; }
    HRESULT OnDoubleClick(LONG id, LONG, LONG, LONG index) override
    {
        return log(id, "OnDoubleClick(" + std::to_string(index) + ")"), S_OK;
    }
    HRESULT OnSelChange(LONG id, LONG start, LONG end) override
    {
        return log(id, "OnSelChange(" + std::to_string(start) + ", " + std::to_string(end) + ")"), S_OK;
    }
    HRESULT OnRequestResize(LONG id, LONG, LONG) override { return log(id, "OnRequestResize"), S_OK; }

  private:
    HRESULT read(const char* what)
    {
        if (duringRead)
            duringRead(what);
        return S_OK;
    }
    void log(LONG id, std::string call)
    {
        // calls and callers are pushed together so their indexes match, and the hook receives the
        // entry just stored.
        calls.push_back(std::move(call));
        callers.push_back(id);
        if (duringCall)
            duringCall(calls.back());
    }
    static std::u16string textOf(IDataObject* data)
    {
        // Only CF_TEXT in global memory is asked for. Null data or a failed GetData gives an empty
        // text.
        FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (!data || FAILED(data->GetData(&format, &medium)))
            return {};
        std::string bytes;
        if (const char* text = static_cast<const char*>(GlobalLock(medium.hGlobal))) {
            // strnlen is bounded by GlobalSize, so a block with no terminating zero is not read
            // past its end.
            bytes.assign(text, strnlen(text, GlobalSize(medium.hGlobal)));
            GlobalUnlock(medium.hGlobal);
        }
        // The medium is released only after the unlock, and it is released whether or not the lock
        // succeeded.
        ReleaseStgMedium(&medium);
        return com::ToUtf16(bytes);
    }
    // Pieces between separators are trimmed of spaces only, and empty pieces are dropped. With a
    // comma, " A ,, B " yields A and B. An empty separator makes the whole text one name, and an
    // empty text yields none.
    std::vector<std::u16string> split(const std::u16string& text) const
    {
        std::vector<std::u16string> names;
        size_t start = 0;
        // start can reach text.size() when the text ends with the separator. The empty piece is
        // then dropped, and find returns npos, which ends the loop.
        while (start <= text.size() && !text.empty()) {
            size_t end = separator.empty() ? std::u16string::npos : text.find(separator, start);
            std::u16string name =
                text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
            const size_t begin = name.find_first_not_of(u' ');
            name = begin == std::u16string::npos
                       ? u""
                       : name.substr(begin, name.find_last_not_of(u' ') + 1 - begin);
            if (!name.empty())
                names.push_back(name);
            if (end == std::u16string::npos)
                break;
            start = end + separator.size();
        }
        return names;
    }

    com::BasicConnectionPoint<com::ModuleObjectRoot>& events_;
};

} // namespace editorsamples
