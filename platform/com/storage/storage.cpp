/*
 * Implements IStorage over an in-memory tree of compound-file elements. The tree is read from a
 * file or a byte buffer through libgsf's OLE2 reader, and written back through the same library
 * into memory and then onto disk. Each Storage object holds one Node of the tree. Storages reached
 * from one root share that tree and a Backing that records the file path and whether writes are
 * allowed. Streams are SharedBytes vectors held in the tree and handed to CreateStreamOnBytes.
 * Commit, or the release of a writable file root, serialises the whole tree from Backing::root and
 * writes the file in one step.
 */
#include "com/storage/storage.h"

#include "com/client_calls.h"
#include "com/enumerator.h"
#include "com/error_info.h"
#include "com/export.h"
#include "com/object.h"
#include "com/ptr.h"
#include "com/stream.h"
#include "com/task_memory.h"
#include "com/utf.h"
#include "userfile/user_file_hresult.h"
#include "userfile/user_file_writer.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <variant>

namespace com
{
namespace
{

// Element names compare without regard to case, keeping their spelling.
struct NoCase {
    // Folds only ASCII A-Z to lower case, so "Data" and "DATA" are one key while other characters
    // compare by code unit. As the map's comparator, this keeps the spelling stored with the first
    // insertion of a name.
    bool operator()(const std::u16string& a, const std::u16string& b) const
    {
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [&](char16_t x, char16_t y) { return lower(x) < lower(y); });
    }
};

struct Node;
using Element = std::variant<SharedBytes, std::shared_ptr<Node>>;
// One storage level. children maps each name to either a stream's bytes or a sub-storage. clsid is
// what SetClass stores and what Stat and EnumElements report.
struct Node {
    std::map<std::u16string, Element, NoCase> children;
    CLSID clsid{};
};

// Owns one GObject reference and drops it on scope exit, so every early return in the readers
// releases its libgsf objects. It cannot be copied, so the reference is dropped exactly once.
template <class T> struct GsfRef {
    T* p = nullptr;
    explicit GsfRef(T* made) : p(made) {}
    ~GsfRef()
    {
        if (p)
            g_object_unref(p);
    }
    GsfRef(const GsfRef&) = delete;
    GsfRef& operator=(const GsfRef&) = delete;
};

// gsf_init runs once per process, however many threads open storages at the same time.
void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Reads a storage of the file into `node`; false on a damaged element. No stream may be
// larger than the file itself.
bool ReadTree(GsfInfile* storage, Node& node, gsf_off_t fileSize, int depth)
{
    // Caps nesting at 64 levels, so a file whose storages nest very deeply cannot exhaust the
    // stack through this recursion.
    if (depth > 64)
        return false;
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(storage, i);
        GsfRef<GsfInput> child(gsf_infile_child_by_index(storage, i));
        if (!name || !child.p)
            return false;
        const std::u16string key = ToUtf16(name);
        // A child that is an infile with a non-negative child count is read as a storage; anything
        // else is read as a stream.
        if (GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0) {
            auto sub = std::make_shared<Node>();
            if (!ReadTree(GSF_INFILE(child.p), *sub, fileSize, depth + 1))
                return false;
            // Assigning by key means a later child whose name equals an earlier one, ignoring
            // case, replaces its content under the first spelling.
            node.children[key] = sub;
        } else {
            const gsf_off_t size = gsf_input_size(child.p);
            // A stream larger than the whole file is refused before any allocation. For example, a
            // 1 MB file that claims a 4 GB stream fails here instead of reserving 4 GB.
            if (size < 0 || size > fileSize)
                return false;
            auto bytes = std::make_shared<std::vector<BYTE>>(size_t(size));
            if (size > 0 && !gsf_input_read(child.p, size_t(size), bytes->data()))
                return false;
            node.children[key] = bytes;
        }
    }
    return true;
}

// The tree of a compound file read from `input`.
HRESULT ReadCompound(GsfInput* input, Node& root)
{
    GError* error = nullptr;
    GsfRef<GsfInfile> compound(gsf_infile_msole_new(input, &error));
    // The error is freed whatever happened; only the returned pointer decides the outcome.
    if (error)
        g_error_free(error);
    if (!compound.p)
        return STG_E_INVALIDHEADER;
    // Allocations in ReadTree (nodes, byte vectors, names) throw bad_alloc, which becomes the
    // storage's out-of-memory code here.
    try {
        if (!ReadTree(compound.p, root, gsf_input_size(input), 0))
            return STG_E_DOCFILECORRUPT;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
}

// Carries on after a failed write or close, so each child that was opened is closed and released;
// the result is false if any of them failed. A child that cannot be created stops the walk at
// once.
bool WriteTree(GsfOutfile* storage, const Node& node)
{
    bool ok = true;
    for (const auto& [name, element] : node.children) {
        const std::string utf8 = ToUtf8(name);
        const bool isStorage = std::holds_alternative<std::shared_ptr<Node>>(element);
        GsfOutput* child = gsf_outfile_new_child(storage, utf8.c_str(), isStorage);
        if (!child)
            return false;
        if (isStorage) {
            ok = WriteTree(GSF_OUTFILE(child), *std::get<std::shared_ptr<Node>>(element)) && ok;
        } else {
            const auto& bytes = *std::get<SharedBytes>(element);
            // An empty stream is written by creating and closing its child with no data.
            ok = (bytes.empty() || gsf_output_write(child, bytes.size(), bytes.data())) && ok;
        }
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    return ok;
}

// The compound file is made in memory and written through the one writer of users' files: the
// file on disk is the old archive whole or the new one whole, never a half-written one.
HRESULT WriteFile(const std::string& path, const Node& root)
{
    InitGsf();
    GsfRef<GsfOutput> sink(gsf_output_memory_new());
    if (!sink.p)
        return STG_E_WRITEFAULT;
    // The OLE2 writer is layered over the memory sink. Closing the writer completes its output
    // into the sink, so the sink's bytes are read only after that close.
    GsfOutfile* storage = gsf_outfile_msole_new(sink.p);
    if (!storage)
        return STG_E_WRITEFAULT;
    bool ok = WriteTree(storage, root);
    ok = gsf_output_close(GSF_OUTPUT(storage)) && ok;
    g_object_unref(storage);
    if (!ok)
        return STG_E_WRITEFAULT;
    // The sink is still held by `sink`, so these bytes stay valid through WriteUserFile.
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.p));
    const gsf_off_t size = gsf_output_size(sink.p);
    try {
        userfile::WriteUserFile(path, bytes, size_t(size));
    } catch (const userfile::WriteError& error) {
        // HResultOf turns the writer's failure into an HRESULT. Per the comment above, the file on
        // disk is then still the old one.
        return userfile::HResultOf(error);
    }
    return S_OK;
}

// The file a root storage writes back to, and the tree written there. Every storage over the
// file shares it, as a stream shares its bytes: a sub-storage kept past its root still has the
// whole tree its Commit writes.
struct Backing {
    // path is where Commit writes. writable is false for a file opened without write access, which
    // makes every storage over it refuse changes and makes Commit do nothing. root is the top
    // Node, which Commit serialises whichever storage it is called on.
    std::string path;
    bool writable = false;
    std::shared_ptr<Node> root;
};

// Whether `node` is `branch` or lies anywhere below it.
bool IsWithin(const Node& node, const Node& branch)
{
    // Compares identities, not contents. The walk goes through sub-storages only, because streams
    // hold no nodes.
    if (&node == &branch)
        return true;
    return std::any_of(branch.children.begin(), branch.children.end(), [&](const auto& child) {
        const auto* sub = std::get_if<std::shared_ptr<Node>>(&child.second);
        return sub && IsWithin(node, **sub);
    });
}

// The branch as it is now, its streams' bytes copied: what a copy walks, which nothing its target
// does meanwhile can grow (a target that passes its calls on to this very branch included).
std::shared_ptr<Node> Frozen(const Node& branch)
{
    // Each stream gets a fresh byte vector, so writes through open streams during the copy do not
    // change what is copied. Sub-storages are frozen recursively.
    auto frozen = std::make_shared<Node>();
    frozen->clsid = branch.clsid;
    for (const auto& [name, element] : branch.children) {
        if (const auto* bytes = std::get_if<SharedBytes>(&element))
            frozen->children.emplace(name, std::make_shared<std::vector<BYTE>>(**bytes));
        else
            frozen->children.emplace(
                name, std::const_pointer_cast<Node>(Frozen(*std::get<std::shared_ptr<Node>>(element))));
    }
    return frozen;
}

// Writes `branch` into the client's `target`, element by element.
HRESULT CopyInto(const Node& branch, IStorage* target)
{
    // Names go to the target with the spelling stored in the map. STGM_CREATE replaces any element
    // of that name already in the target.
    for (const auto& [name, element] : branch.children) {
        HRESULT hr;
        if (const auto* bytes = std::get_if<SharedBytes>(&element)) {
            CComPtr<IStream> out;
            if (FAILED(hr = target->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE, 0, 0, &out)))
                return hr;
            // A target that reports success but hands back no interface is refused instead of
            // being used.
            if (!out)
                return STG_E_INVALIDPOINTER;
            if (FAILED(hr = out->Write((*bytes)->data(), ULONG((*bytes)->size()), nullptr)))
                return hr;
        } else {
            CComPtr<IStorage> out;
            if (FAILED(hr = target->CreateStorage(name.c_str(), STGM_CREATE | STGM_READWRITE, 0, 0, &out)))
                return hr;
            if (!out)
                return STG_E_INVALIDPOINTER;
            if (FAILED(hr = CopyInto(*std::get<std::shared_ptr<Node>>(element), out)))
                return hr;
        }
    }
    return S_OK;
}

bool ValidName(LPCOLESTR name)
{
    // Names of 1 to 31 characters without '/', '\\', ':' or '!' pass. An empty name, or one of 32
    // characters, fails.
    const size_t length = WideLength(name);
    if (length == 0 || length > 31)
        return false;
    return std::none_of(name, name + length,
                        [](char16_t c) { return c == u'/' || c == u'\\' || c == u':' || c == u'!'; });
}

LPOLESTR TaskString(const std::u16string& text)
{
    // Allocated with CoTaskMemAlloc because STATSTG names are freed with CoTaskMemFree (see
    // CopyStatStg::destroy). Returns null when memory runs out.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (copy) {
        std::copy(text.begin(), text.end(), copy);
        copy[text.size()] = 0;
    }
    return copy;
}

// Copy policy for the STATSTG enumerator. Each copy gets its own task-memory name, and destroy
// frees that name, so no two items share one.
struct CopyStatStg {
    static HRESULT copy(STATSTG* to, const STATSTG* from)
    {
        *to = *from;
        // The name is cleared first, so a failed allocation leaves null instead of the source's
        // pointer, which the two items would then both free.
        to->pwcsName = nullptr;
        if (from->pwcsName && !(to->pwcsName = TaskString(from->pwcsName)))
            return E_OUTOFMEMORY;
        return S_OK;
    }
    static void init(STATSTG* item) { *item = STATSTG{}; }
    static void destroy(STATSTG* item) { CoTaskMemFree(item->pwcsName); }
};

class Storage : public ObjectRoot, public IStorage
{
  public:
    void* FindInterface(REFIID iid) { return FindIn<Storage, IStorage>(this, iid); }
    void Init(std::shared_ptr<Node> node, std::shared_ptr<Backing> backing, std::u16string name, bool root)
    {
        node_ = std::move(node);
        backing_ = std::move(backing);
        name_ = std::move(name);
        root_ = root;
    }
    // A writable file root writes its tree when its last reference goes, even without Commit; the
    // result of that write is dropped. Sub-storages never write on release because root_ is false
    // for them.
    void FinalRelease()
    {
        if (root_ && backing_ && backing_->writable)
            Commit(STGC_DEFAULT);
    }

    HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** stream) override
    {
        if (!stream || !name)
            return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        // MakeRoom checks the name and write access, and removes any element of that name when
        // STGM_CREATE is set. So the emplace below always inserts.
        if (const HRESULT hr = MakeRoom(name, mode); FAILED(hr))
            return hr;
        auto bytes = std::make_shared<std::vector<BYTE>>();
        node_->children.emplace(name, bytes);
        // The same vector is placed in the tree and given to the stream; this is what Commit later
        // saves.
        return CreateStreamOnBytes(bytes, name, true, stream);
    }
    HRESULT OpenStream(LPCOLESTR name, void*, DWORD mode, DWORD, IStream** stream) override
    {
        if (!stream || !name)
            return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        auto found = node_->children.find(name);
        if (found == node_->children.end() || !std::holds_alternative<SharedBytes>(found->second))
            return STG_E_FILENOTFOUND;
        // Any write bit asks for write access. A read-only file refuses it, while a storage with
        // no backing allows it.
        const bool write = (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
        if (write && !Writable())
            return STG_E_ACCESSDENIED;
        // found->first passes the spelling stored in the tree, not the caller's spelling.
        return CreateStreamOnBytes(std::get<SharedBytes>(found->second), found->first, write, stream);
    }
    HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStorage** storage) override
    {
        if (!storage || !name)
            return STG_E_INVALIDPOINTER;
        *storage = nullptr;
        if (const HRESULT hr = MakeRoom(name, mode); FAILED(hr))
            return hr;
        auto sub = std::make_shared<Node>();
        node_->children.emplace(name, sub);
        return Make(sub, backing_, name, false, storage);
    }
    HRESULT OpenStorage(LPCOLESTR name, IStorage*, DWORD mode, void*, DWORD, IStorage** storage) override
    {
        if (!storage || !name)
            return STG_E_INVALIDPOINTER;
        *storage = nullptr;
        auto found = node_->children.find(name);
        if (found == node_->children.end() || !std::holds_alternative<std::shared_ptr<Node>>(found->second))
            return STG_E_FILENOTFOUND;
        // Same access rule as OpenStream: any write bit needs a writable storage.
        if ((mode & (STGM_WRITE | STGM_READWRITE)) && !Writable())
            return STG_E_ACCESSDENIED;
        return Make(std::get<std::shared_ptr<Node>>(found->second), backing_, found->first, false, storage);
    }
    HRESULT CopyTo(DWORD, const IID*, void*, IStorage* target) override
    {
        if (!target)
            return STG_E_INVALIDPOINTER;
        // A copy into the storage itself or into one of its own sub-storages would grow what it
        // walks for as long as it walks.
        if (const auto* own = dynamic_cast<const Storage*>(target); own && IsWithin(*own->node_, *node_))
            return FailWithDescription(STG_E_ACCESSDENIED, IStorage::iid, u"storage",
                                       u"A storage cannot be copied into itself or into one of its own "
                                       u"sub-storages.");
        // The target is a client's, whose code may drop this storage's last reference, add or
        // remove its elements, or write into its streams: the copy is of the branch as it was
        // when the copy began, bytes and all.
        return CallingClients(static_cast<IStorage*>(this), [&] {
            const std::shared_ptr<const Node> frozen = Frozen(*node_);
            return CopyInto(*frozen, target);
        });
    }
    // Moving elements is not offered; callers get STG_E_INVALIDFUNCTION.
    HRESULT MoveElementTo(LPCOLESTR, IStorage*, LPCOLESTR, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Commit(DWORD) override
    {
        // Storages over memory or a byte buffer have no backing, and read-only files write
        // nothing, so for these Commit succeeds without effect.
        if (!backing_ || !backing_->writable)
            return S_OK;
        // Writes the root's whole tree, even when Commit is called on a sub-storage.
        return WriteFile(backing_->path, *backing_->root);
    }
    // Returns S_OK without undoing anything, because changes go into the shared tree as they are
    // made.
    HRESULT Revert() override { return S_OK; }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** elements) override
    {
        if (!elements)
            return STG_E_INVALIDPOINTER;
        // The enumeration is a snapshot of names, types, sizes and classes taken now; later
        // changes to the storage do not show in it.
        auto items = std::make_shared<Snapshot<STATSTG, CopyStatStg>>();
        for (const auto& [name, element] : node_->children) {
            STATSTG stat{};
            // A failed name allocation leaves pwcsName null in that entry.
            stat.pwcsName = TaskString(name);
            if (std::holds_alternative<SharedBytes>(element)) {
                stat.type = STGTY_STREAM;
                stat.cbSize.QuadPart = std::get<SharedBytes>(element)->size();
            } else {
                stat.type = STGTY_STORAGE;
                stat.clsid = std::get<std::shared_ptr<Node>>(element)->clsid;
            }
            items->items.push_back(stat);
        }
        return Enumerator<IEnumSTATSTG, CopyStatStg, ObjectRoot>::Make(items, elements);
    }
    HRESULT DestroyElement(LPCOLESTR name) override
    {
        if (!name)
            return STG_E_INVALIDPOINTER;
        if (!Writable())
            return STG_E_ACCESSDENIED;
        // erase returns how many elements it removed, which is 0 or 1 because names are unique
        // under NoCase.
        return node_->children.erase(name) ? S_OK : STG_E_FILENOTFOUND;
    }
    HRESULT RenameElement(LPCOLESTR oldName, LPCOLESTR newName) override
    {
        if (!oldName || !newName)
            return STG_E_INVALIDPOINTER;
        if (!ValidName(newName))
            return STG_E_INVALIDNAME;
        if (!Writable())
            return STG_E_ACCESSDENIED;
        auto found = node_->children.find(oldName);
        if (found == node_->children.end())
            return STG_E_FILENOTFOUND;
        // An existing newName blocks the rename unless it is oldName in another case. For example,
        // "a" to "A" compares false both ways, so the two calls agree and the rename goes ahead.
        if (node_->children.count(newName) && NoCase{}(oldName, newName) != NoCase{}(newName, oldName))
            return STG_E_FILEALREADYEXISTS;
        // The element is copied out first because erase invalidates found. Re-inserting it under
        // newName stores the new spelling.
        Element element = found->second;
        node_->children.erase(found);
        node_->children.emplace(newName, element);
        return S_OK;
    }
    HRESULT SetElementTimes(LPCOLESTR, const FILETIME*, const FILETIME*, const FILETIME*) override
    {
        return S_OK;
    }
    HRESULT SetClass(REFCLSID clsid) override
    {
        node_->clsid = clsid;
        return S_OK;
    }
    HRESULT SetStateBits(DWORD, DWORD) override { return S_OK; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override
    {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STORAGE;
        stat->clsid = node_->clsid;
        stat->grfMode = Writable() ? STGM_READWRITE : STGM_READ;
        // With STATFLAG_NONAME, pwcsName stays null. Otherwise it holds a task-memory copy of the
        // storage's name.
        if (!(flags & STATFLAG_NONAME) && !(stat->pwcsName = TaskString(name_)))
            return STG_E_INSUFFICIENTMEMORY;
        return S_OK;
    }

    static HRESULT Make(std::shared_ptr<Node> node, std::shared_ptr<Backing> backing, std::u16string name,
                        bool root, IStorage** storage)
    {
        Object<Storage>* made = nullptr;
        if (const HRESULT hr = Object<Storage>::Make(&made); FAILED(hr))
            return hr;
        made->Init(std::move(node), std::move(backing), std::move(name), root);
        return made->QueryInterface(IStorage::iid, reinterpret_cast<void**>(storage));
    }

  private:
    // No backing means a memory or byte-buffer storage, which accepts changes. A file storage
    // follows the mode it was opened with.
    bool Writable() const { return !backing_ || backing_->writable; }
    // Checks a new element's name and makes room for it: an element of that name goes
    // with STGM_CREATE and is kept (the call fails) without.
    HRESULT MakeRoom(LPCOLESTR name, DWORD mode)
    {
        if (!ValidName(name))
            return STG_E_INVALIDNAME;
        if (!Writable())
            return STG_E_ACCESSDENIED;
        const auto found = node_->children.find(name);
        if (found == node_->children.end())
            return S_OK;
        if (!(mode & STGM_CREATE))
            return STG_E_FILEALREADYEXISTS;
        node_->children.erase(found);
        return S_OK;
    }
    std::shared_ptr<Node> node_;
    std::shared_ptr<Backing> backing_;
    std::u16string name_;
    bool root_ = false;
};

} // namespace

HRESULT CreateMemoryStorage(IStorage** storage)
{
    if (!storage)
        return E_POINTER;
    *storage = nullptr;
    // A fresh empty tree with no backing: it accepts changes, and Commit saves nothing.
    return Guarded([&] { return Storage::Make(std::make_shared<Node>(), nullptr, u"", true, storage); });
}

HRESULT CreateStorageFile(const std::string& path, DWORD mode, IStorage** storage)
{
    if (!storage)
        return E_POINTER;
    *storage = nullptr;
    // Without STGM_CREATE, an existing path is refused. With it, the old file is replaced only
    // when the tree is written.
    if (!(mode & STGM_CREATE) && ::access(path.c_str(), F_OK) == 0)
        return STG_E_FILEALREADYEXISTS;
    auto root = std::make_shared<Node>();
    auto backing = std::make_shared<Backing>(Backing{path, true, root});
    // A file that cannot be made is refused now, as the storage's own "access denied", save for a
    // full disk, which says so. The file the user had stays as it was until the whole tree is
    // written over it (Commit, or the last reference going): a save that fails, or never comes,
    // leaves it, not an empty archive in its place.
    try {
        userfile::UserFileWriter tried(path);
    } catch (const userfile::WriteError& error) {
        const HRESULT refused = userfile::HResultOf(error);
        return refused == STG_E_MEDIUMFULL ? refused : STG_E_ACCESSDENIED;
    }
    // The root is named by its path, which Stat reports.
    return Storage::Make(root, backing, ToUtf16(path), true, storage);
}

HRESULT OpenStorageFile(const std::string& path, DWORD mode, IStorage** storage)
{
    if (!storage)
        return E_POINTER;
    *storage = nullptr;
    InitGsf();
    GError* error = nullptr;
    GsfRef<GsfInput> file(gsf_input_stdio_new(path.c_str(), &error));
    if (error)
        g_error_free(error);
    // When no input could be opened, a path that exists is reported as access denied and one that
    // does not as not found.
    if (!file.p)
        return ::access(path.c_str(), F_OK) == 0 ? STG_E_ACCESSDENIED : STG_E_FILENOTFOUND;
    auto root = std::make_shared<Node>();
    if (const HRESULT hr = ReadCompound(file.p, *root); FAILED(hr))
        return hr;
    // Any write bit makes the backing writable, so the tree is written back on Commit and when the
    // root is released.
    const bool writable = (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
    auto backing = std::make_shared<Backing>(Backing{path, writable, root});
    return Storage::Make(root, backing, ToUtf16(path), true, storage);
}

HRESULT OpenStorageOnBytes(std::span<const BYTE> bytes, IStorage** storage)
{
    if (!storage)
        return E_POINTER;
    *storage = nullptr;
    InitGsf();
    // The input reads the caller's bytes in place; the tree takes copies of the streams.
    GsfRef<GsfInput> input(gsf_input_memory_new(bytes.data(), gsf_off_t(bytes.size()), FALSE));
    if (!input.p)
        return STG_E_INSUFFICIENTMEMORY;
    auto root = std::make_shared<Node>();
    if (const HRESULT hr = ReadCompound(input.p, *root); FAILED(hr))
        return hr;
    // No backing, so the storage accepts changes in memory but never saves them.
    return Guarded([&] { return Storage::Make(root, nullptr, u"", true, storage); });
}

} // namespace com
