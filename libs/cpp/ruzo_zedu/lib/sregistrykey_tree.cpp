// How settings keys hold one another: the walks of a key's tree (each key once, with a stack
// of their own), the keys holding each key, and the checks that keep the keys free of loops
// and within the depth a saved key is read back with.
#include "sregistrykeyimpl.h"

#include "error_layer.h"

#include "com/error_info.h"

#include <algorithm>
#include <set>

namespace settings_key
{
// For the call's duration the key is kept alive by a reference of its own. The thread's error
// information is cleared, so anything a client leaves afterwards belongs to this call.
MemberCall::MemberCall(ISRegistryKey* key) : key_(key)
{
    // An aggregated key counts through its outer object: a client's code.
    com::CallingOut("AddRef");
    key_->AddRef();
    SetErrorInfo(0, nullptr);
}

MemberCall::~MemberCall()
{
    com::CallingOut("Release");
    key_->Release();
}

// Always throws. The error information the failing client left becomes the cause of a new
// module-level error. Its text is the sentence plus the client's description, or the system's text
// for hr when the client said nothing.
void RaiseClientFailure(HRESULT hr, const std::u16string& sentence)
{
    CComPtr<IErrorInfo> client;
    if (GetErrorInfo(0, &client) != S_OK)
        client = nullptr;
    CComBSTR said;
    if (client)
        client->GetDescription(&said);
    // A client that says nothing is described by the system's text for its failure.
    std::u16string reason(said.view());
    if (reason.empty()) {
        CComBSTR system;
        system.Attach(GetSystemErrorMessage(0, hr));
        reason = system.view();
        while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r'))
            reason.pop_back();
    }
    const std::u16string text = reason.empty() ? sentence + u"." : sentence + u": " + reason;
    IErrorInfo* level =
        CreateModuleErrorInfo(0, hr, text.c_str(), SA_SOURCE_FILE, __LINE__, client ? hr : S_OK, client);
    if (!level)
        throw _com_error(hr);
    throw _com_error(hr, level, false);
}

bool IsMissingInRegistry(HRESULT hr)
{
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

// One mutex serves every key tree in the process. It is made on first use, and a function-local
// static is initialised once even when threads race to it.
com::CalloutMutex& TreeLock()
{
    static com::CalloutMutex lock;
    return lock;
}

// Follows the above links from this part to the top, then joins the parts top first with
// backslashes. A part "C" under "B" under "A" gives "A\B\C".
std::u16string FullName(const KeyNamePart& name)
{
    std::vector<const KeyNamePart*> parts;
    std::size_t length = 0;
    for (const KeyNamePart* part = &name; part; part = part->above.get()) {
        parts.push_back(part);
        length += part->part.size() + 1;
    }
    std::u16string text;
    text.reserve(length);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (it != parts.rbegin())
            text += u'\\';
        text += (*it)->part;
    }
    return text;
}

KeyNameText SubKeyNameUnder(const KeyNameText& name, std::u16string part)
{
    // Under no name, or under a top-level empty name, the new part stands alone, so the full name
    // gets no leading backslash. Under "" the part "X" gives "X"; under "A" it gives "A\X".
    const bool empty = !name || (!name->above && name->part.empty());
    return std::make_shared<const KeyNamePart>(KeyNamePart{empty ? nullptr : name, std::move(part)});
}

namespace
{
// The keys whose walk is in progress on this thread, innermost last.
thread_local std::vector<const void*> keysBeingWalked;
}

WalkGuard::WalkGuard(const void* key) : key_(key)
{
    // Meeting a key already on the stack means the walk has come back to it through what it holds.
    // The check comes before the push: a constructor that throws runs no destructor, so nothing is
    // pushed without being popped.
    if (std::find(keysBeingWalked.begin(), keysBeingWalked.end(), key) != keysBeingWalked.end())
        ThrowError(0, E_INVALIDARG, u"A key cannot hold itself, as a sub-key or as a value.", SA_SOURCE_FILE,
                   __LINE__);
    keysBeingWalked.push_back(key);
}

WalkGuard::~WalkGuard()
{
    keysBeingWalked.pop_back();
}

CComPtr<ISRegistryKey> HeldKey(const VARIANT& value)
{
    CComPtr<ISRegistryKey> key;
    if ((value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal) {
        com::CallingOut("QueryInterface");
        value.punkVal->QueryInterface(ISRegistryKey::iid, key.out());
    }
    return key;
}

StoredValue MakeStored(CComVariant&& data)
{
    auto stored = std::make_unique<Stored>();
    std::swap(static_cast<VARIANT&>(stored->data), static_cast<VARIANT&>(data));
    // The held key is found once here, so the tree walks read value->key instead of querying each
    // value again.
    stored->key = KeyRef(HeldKey(stored->data));
    return com::ShareOutsideLocks(std::move(stored));
}
} // namespace settings_key

namespace
{
using Lock = com::CalloutGuard;

// The most steps from `start` along `next` (which also says how many steps lie beyond keys it
// cannot look into); a key met again on the chain being followed ends that chain, so a loop
// made some other way costs no more than one pass.
template <class Key, class Next> int longestChain(Key* start, Next next)
{
    // best is the longest chain found so far below key. It starts at what next reported beyond the
    // keys it cannot look into.
    struct Frame {
        Key* key;
        std::vector<Key*> next;
        size_t index = 0;
        int best = 0;
    };
    // known keeps each finished key's result, so a key reached again by another path is not walked
    // twice. open holds the keys on the chain being followed.
    std::map<Key*, int> known;
    std::set<Key*> open;
    std::vector<Frame> stack;
    auto enter = [&](Key* key) {
        int beyond = 0;
        std::vector<Key*> following = next(key, beyond);
        open.insert(key);
        stack.push_back({key, std::move(following), 0, beyond});
    };
    enter(start);
    for (;;) {
        Frame& top = stack.back();
        if (top.index < top.next.size()) {
            Key* key = top.next[top.index++];
            if (const auto found = known.find(key); found != known.end())
                top.best = std::max(top.best, found->second + 1);
            else if (!open.count(key))
                enter(key);
            continue;
        }
        // Every following key is done, so the result is recorded and passed up as one more step.
        // For A holding B holding C, C gives 0, B gives 1 and A gives 2.
        const int length = top.best;
        known[top.key] = length;
        open.erase(top.key);
        stack.pop_back();
        if (stack.empty())
            return length;
        stack.back().best = std::max(stack.back().best, length + 1);
    }
}

[[noreturn]] void refuse(const std::u16string& text)
{
    ThrowError(0, E_INVALIDARG, text.c_str(), SA_SOURCE_FILE, __LINE__);
}
} // namespace

std::vector<settings_key::KeyRef> CSRegistryKeyImpl::heldKeys(bool withValues)
{
    std::vector<KeyRef> held;
    // Copied out under the key's lock, so callers can walk the list afterwards. Sub-keys come
    // before value-held keys, empty entries are skipped, and a key held twice is listed twice.
    Lock lock(lock_);
    for (const auto& [name, key] : subKeys_)
        if (key)
            held.push_back(key);
    if (withValues)
        for (const auto& [name, value] : values_)
            if (value->key)
                held.push_back(value->key);
    return held;
}

std::vector<settings_key::KeyRef> CSRegistryKeyImpl::treeKeys(Order order, bool withValues)
{
    // Walked with a stack of its own: a deep tree costs no call depth.
    struct Frame {
        KeyRef key;
        std::vector<KeyRef> held;
        size_t next = 0;
    };
    std::vector<KeyRef> keys;
    std::set<ISRegistryKey*> seen;
    std::vector<Frame> stack;
    auto enter = [&](const KeyRef& key) {
        if (!seen.insert(key.get()).second)
            return;
        if (order == Order::ParentsFirst)
            keys.push_back(key);
        auto* own = dynamic_cast<CSRegistryKeyImpl*>(key.get());
        stack.push_back({key, own ? own->heldKeys(withValues) : std::vector<KeyRef>{}});
    };
    enter(KeyRef::Own(static_cast<ISRegistryKey*>(this)));
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.held.size()) {
            // The key is copied and top is not used after enter, because pushing can reallocate
            // the stack and leave top dangling.
            const KeyRef next = top.held[top.next++];
            enter(next);
            continue;
        }
        if (order == Order::HeldFirst)
            keys.push_back(top.key);
        stack.pop_back();
    }
    return keys;
}

std::vector<settings_key::KeyRef> CSRegistryKeyImpl::sharedKeys()
{
    std::map<ISRegistryKey*, int> holders;
    std::vector<KeyRef> shared;
    // A key is added when its second holding is counted, so it is listed once however many keys
    // hold it. Two values of one key holding the same key also count as two.
    for (const KeyRef& key : treeKeys(Order::ParentsFirst, true))
        if (auto* own = dynamic_cast<CSRegistryKeyImpl*>(key.get()))
            for (const KeyRef& held : own->heldKeys(true))
                if (++holders[held.get()] == 2)
                    shared.push_back(held);
    return shared;
}

// True when this key is root itself or anywhere below it, values included. A root of another
// implementation is not looked into and gives false.
bool CSRegistryKeyImpl::isInTreeOf(ISRegistryKey* root)
{
    auto* own = dynamic_cast<CSRegistryKeyImpl*>(root);
    if (!own)
        return false;
    const auto keys = own->treeKeys(Order::ParentsFirst, true);
    ISRegistryKey* const self = this;
    return std::any_of(keys.begin(), keys.end(), [self](const auto& key) { return key.get() == self; });
}

int CSRegistryKeyImpl::levelsBelow()
{
    Lock lock(lock_);
    // A held key of another implementation counts as one level below, since its own keys cannot be
    // seen. A key with one sub-key that holds such a key gives 2.
    return longestChain(this, [](CSRegistryKeyImpl* key, int& beyond) {
        std::vector<CSRegistryKeyImpl*> own;
        for (const KeyRef& held : key->heldKeys(true)) {
            if (auto* mine = dynamic_cast<CSRegistryKeyImpl*>(held.get()))
                own.push_back(mine);
            else
                beyond = 1;
        }
        return own;
    });
}

int CSRegistryKeyImpl::levelsAbove()
{
    Lock lock(lock_);
    // Most keys have one holder up to the top: counted without the general walk.
    int levels = 0;
    // Climbs through single holders and returns the count at a key with none. A key with two or
    // more holders leaves the loop for the general walk. Stopping past maxKeyDepth ends a loop of
    // single holders at a count callers refuse.
    for (const CSRegistryKeyImpl* key = this; key->holders_.size() <= 1;
         key = key->holders_.front(), ++levels)
        if (key->holders_.empty() || levels > settings_key::maxKeyDepth)
            return levels;
    return longestChain(this, [](CSRegistryKeyImpl* key, int&) { return key->holders_; });
}

void CSRegistryKeyImpl::checkMayHold(ISRegistryKey* held)
{
    if (!held)
        return;
    Lock lock(lock_);
    if (isInTreeOf(held))
        refuse(u"A key cannot hold itself, as a sub-key or as a value.");
    auto* own = dynamic_cast<CSRegistryKeyImpl*>(held);
    // The depth if held is taken: the levels above this key, one for held, and the levels below
    // held. For example, 3 above and 2 below give 6, refused when over maxKeyDepth.
    if (levelsAbove() + 1 + (own ? own->levelsBelow() : 0) > settings_key::maxKeyDepth)
        settings_key::RefuseDeeperTree();
}

void CSRegistryKeyImpl::attach(ISRegistryKey* held)
{
    if (auto* own = dynamic_cast<CSRegistryKeyImpl*>(held)) {
        Lock lock(lock_);
        // The holder is recorded on the held key itself. A key held twice by this records this
        // twice, and each detach removes one. Keys of other implementations keep no holder list.
        own->holders_.push_back(this);
    }
}

void CSRegistryKeyImpl::detach(ISRegistryKey* held)
{
    if (auto* own = dynamic_cast<CSRegistryKeyImpl*>(held)) {
        Lock lock(lock_);
        auto& holders = own->holders_;
        if (const auto it = std::find(holders.begin(), holders.end(), this); it != holders.end())
            holders.erase(it);
    }
}

void CSRegistryKeyImpl::detachAll()
{
    Lock lock(lock_);
    for (const KeyRef& held : heldKeys(true))
        detach(held);
}

void CSRegistryKeyImpl::shareKeyNames()
{
    // A name read from a document is whole; where it is the name derived from the key above,
    // the key takes the shared form instead, so a deep tree read back holds each part once.
    Lock lock(lock_);
    for (const KeyRef& key : treeKeys(Order::ParentsFirst, false)) {
        auto* parent = dynamic_cast<CSRegistryKeyImpl*>(key.get());
        if (!parent || !parent->keyName_)
            continue;
        const std::u16string parentName = settings_key::FullName(*parent->keyName_);
        for (const auto& [name, sub] : parent->subKeys_) {
            auto* child = dynamic_cast<CSRegistryKeyImpl*>(sub.get());
            // Skips keys of other implementations, names already shared (above is set) and the
            // null sub-key name.
            if (!child || !child->keyName_ || child->keyName_->above || !name)
                continue;
            const std::u16string& whole = child->keyName_->part;
            // Under "A\B", a sub-key "C" whose whole name is "A\B\C" is derived and becomes part
            // "C" linked to the parent's name. Under an empty parent name, the whole must equal
            // the sub-key name.
            const bool derived = parentName.empty()
                                     ? whole == *name
                                     : whole.size() == parentName.size() + 1 + name->size() &&
                                           whole.starts_with(parentName) &&
                                           whole[parentName.size()] == u'\\' && whole.ends_with(*name);
            if (derived)
                child->keyName_ = settings_key::SubKeyNameUnder(parent->keyName_, *name);
        }
    }
}

int CSRegistryKeyImpl::levelsCopied(LONG options, std::map<CSRegistryKeyImpl*, int>& known,
                                    std::vector<KeyRef>& byReference)
{
    if (const auto found = known.find(this); found != known.end())
        return found->second;
    Lock lock(lock_);
    int levels = 0;
    // Only with the values bit are value-held keys counted and listed in byReference for the loop
    // check. Only with the sub-keys bit are sub-keys followed, and one of another implementation
    // counts as one level.
    if (options & caRegistryKeyCopyValues)
        for (const auto& [name, value] : values_)
            if (const KeyRef& key = value->key) {
                // Held by reference: the key's whole tree comes below the copy.
                auto* own = dynamic_cast<CSRegistryKeyImpl*>(key.get());
                levels = std::max(levels, 1 + (own ? own->levelsBelow() : 0));
                byReference.push_back(key);
            }
    if (options & caRegistryKeyCopySubKeys)
        for (const auto& [name, sub] : subKeys_) {
            auto* own = dynamic_cast<CSRegistryKeyImpl*>(sub.get());
            if (own)
                levels = std::max(levels, 1 + own->levelsCopied(options, known, byReference));
            else if (sub)
                levels = std::max(levels, 1);
        }
    known[this] = levels;
    return levels;
}

void CSRegistryKeyImpl::checkMayTakeCopy(int levels, const std::vector<KeyRef>& byReference)
{
    Lock lock(lock_);
    // Keys copied by reference keep their own trees, so any whose tree holds this key would put
    // this key below itself.
    for (const KeyRef& key : byReference)
        if (isInTreeOf(key))
            refuse(u"A key cannot hold itself, as a sub-key or as a value.");
    // levels comes from levelsCopied on the source. With 4 levels above and 3 copied, the total of
    // 7 is compared to maxKeyDepth.
    if (levelsAbove() + levels > settings_key::maxKeyDepth)
        settings_key::RefuseDeeperTree();
}
