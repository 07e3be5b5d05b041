/*
 * Keeps a most-recent-first list of files in a registry key, each entry with a name, a path and an
 * option. OpenKey opens or creates the key, which this object later closes; AttachKey takes a key
 * whose owner keeps it. Both load the list right away. Add, RemoveAt, RemoveByName, SetPath and
 * SetOption change memory only. Save writes FileCount and the numbered values and then deletes the
 * numbered values past the list; SetMaxCount saves only when it trims.
 */
#include "recent_file_list.h"

#include "com/utf.h"

#include <algorithm>

namespace
{
constexpr OLECHAR fileCountName[] = u"FileCount";
// Value-name suffixes: indexes 0, 1 and 2 serve an entry's name, path and option, written after
// the entry number ("0FileName").
constexpr const char16_t* kinds[] = {u"FileName", u"FilePath", u"Option"};

char16_t lower(char16_t c)
{
    // Folds only the ASCII letters A to Z, so names whose other letters differ in case compare
    // unequal.
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool equalIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

std::u16string valueName(size_t number, const char16_t* kind)
{
    return com::ToUtf16(std::to_string(number)) + kind;
}

// A text value read whole, whatever its length.
std::optional<std::u16string> readText(HKEY key, const std::u16string& name)
{
    // The first query learns the type and byte size; only string types are read.
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // One unit past the stored size leaves room when the stored string lacks its terminator.
    std::u16string text(size / sizeof(char16_t) + 1, u'\0');
    DWORD bytes = DWORD(text.size() * sizeof(char16_t));
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The second query may report fewer bytes than the buffer holds. Trailing nulls, the
    // terminator among them, are then removed.
    text.resize(std::min<size_t>(bytes / sizeof(char16_t), text.size()));
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

LONG writeText(HKEY key, const std::u16string& name, const std::optional<std::u16string>& text)
{
    // A missing text is stored as an empty string. The byte count includes the terminator.
    const std::u16string value = text.value_or(u"");
    return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD((value.size() + 1) * sizeof(char16_t)));
}

// The entry number of a value this list writes ("12FileName" gives 12), or none.
std::optional<size_t> entryNumber(std::u16string_view name)
{
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= u'0' && name[digits] <= u'9')
        ++digits;
    // At most 9 digits, so the number cannot overflow, and no leading zero: "007Option" is no
    // entry value, and Save never deletes it. The rest must match one suffix exactly, case
    // included, so "3Foo" gives none.
    if (digits == 0 || digits > 9 || (digits > 1 && name[0] == u'0'))
        return std::nullopt;
    const std::u16string_view kind = name.substr(digits);
    if (std::none_of(std::begin(kinds), std::end(kinds), [&](const char16_t* k) { return kind == k; }))
        return std::nullopt;
    size_t number = 0;
    for (size_t i = 0; i < digits; ++i)
        number = number * 10 + size_t(name[i] - u'0');
    return number;
}

LONG clamped(LONG count)
{
    return std::clamp(count, CRecentFileListEx::MinMaxCount, CRecentFileListEx::MaxMaxCount);
}
} // namespace

CRecentFileListEx::~CRecentFileListEx()
{
    closeOwnKey();
}

void CRecentFileListEx::closeOwnKey()
{
    // A key from AttachKey belongs to the caller and is left open.
    if (handle_ && !attached_)
        RegCloseKey(handle_);
    handle_ = 0;
    attached_ = false;
}

void CRecentFileListEx::AttachKey(HKEY key)
{
    closeOwnKey();
    handle_ = key;
    attached_ = true;
    LoadRecentFileList();
}

LONG CRecentFileListEx::OpenKey(HKEY root, const OLECHAR* path)
{
    closeOwnKey();
    LONG result = ERROR_INVALID_PARAMETER;
    if (root && path) {
        HKEY opened = 0;
        DWORD disposition = 0;
        // Creates the key when it is missing, with full access so that Save can both write and
        // delete values.
        result = RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, &disposition);
        if (result == ERROR_SUCCESS) {
            handle_ = opened;
            LoadRecentFileList();
        }
    }
    // root_ and keyPath_ are recorded even when the open fails or an argument is null.
    root_ = root;
    keyPath_ = path ? Text(path) : std::nullopt;
    return result;
}

void CRecentFileListEx::LoadRecentFileList()
{
    // What the key holds replaces the list: reading the same key twice gives it once.
    entries_.clear();
    if (!handle_)
        return;
    DWORD stored = 0, size = sizeof stored, type = 0;
    // FileCount is used only when it is stored as a DWORD; otherwise maxCount_ keeps its current
    // value.
    if (RegQueryValueExW(handle_, fileCountName, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD)
        maxCount_ = clamped(LONG(std::min<DWORD>(stored, DWORD(MaxMaxCount))));
    entries_.reserve(size_t(maxCount_));
    // An entry's path and option belong to its own number; a missing name skips the entry.
    for (size_t i = 0; i < size_t(maxCount_); ++i) {
        // Entries are packed as they are read: with 0FileName missing and 1FileName present, entry
        // 1 loads at index 0, and Save writes it back as 0 and deletes the values numbered 1.
        Text name = readText(handle_, valueName(i, kinds[0]));
        if (!name)
            continue;
        entries_.push_back({std::move(name), readText(handle_, valueName(i, kinds[1])).value_or(u""),
                            readText(handle_, valueName(i, kinds[2])).value_or(u"")});
    }
}

LONG CRecentFileListEx::Save()
{
    if (!handle_)
        return ERROR_SUCCESS;
    LONG failure = ERROR_SUCCESS;
    // Only the first failure is kept, and every write is still attempted.
    auto note = [&](LONG result) {
        if (result != ERROR_SUCCESS && failure == ERROR_SUCCESS)
            failure = result;
    };
    const DWORD count = DWORD(maxCount_);
    note(RegSetValueExW(handle_, fileCountName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                        sizeof count));
    for (size_t i = 0; i < entries_.size(); ++i) {
        note(writeText(handle_, valueName(i, kinds[0]), entries_[i].name));
        note(writeText(handle_, valueName(i, kinds[1]), entries_[i].path));
        note(writeText(handle_, valueName(i, kinds[2]), entries_[i].option));
    }
    // Every numbered value beyond the list goes, whatever its number.
    std::vector<std::u16string> stale;
    // Names are gathered first and deleted after the walk, because deleting during RegEnumValueW
    // would shift the indexes and skip values.
    for (DWORD index = 0;; ++index) {
        OLECHAR name[256];
        // length counts characters and is overwritten on each call, so it is reset on every pass.
        DWORD length = 256;
        const LONG result = RegEnumValueW(handle_, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA) // a name longer than any this list writes
            continue;
        if (result != ERROR_SUCCESS) {
            if (result != ERROR_NO_MORE_ITEMS)
                note(result);
            break;
        }
        const std::u16string_view text(name, length);
        // Only names that entryNumber accepts, with a number at or past the list size, are
        // removed; other values of the key are left alone.
        if (const auto number = entryNumber(text); number && *number >= entries_.size())
            stale.emplace_back(text);
    }
    for (const std::u16string& name : stale)
        note(RegDeleteValueW(handle_, name.c_str()));
    return failure;
}

LONG CRecentFileListEx::SetMaxCount(LONG count)
{
    maxCount_ = clamped(count);
    // Raising the limit, or setting one the list already fits, changes memory only; the new
    // FileCount is written by the next Save.
    if (size_t(maxCount_) >= entries_.size())
        return ERROR_SUCCESS;
    entries_.resize(size_t(maxCount_));
    return Save();
}

LONG CRecentFileListEx::Add(const OLECHAR* name)
{
    if (!name)
        return -1;
    // A new name starts without a path or an option. An existing name, matched ignoring case, is
    // moved whole, with its stored spelling, path and option.
    Entry entry{Text(name), std::nullopt, std::nullopt};
    if (const LONG found = FindName(name); found >= 0) {
        entry = entries_[size_t(found)];
        RemoveAt(found);
    }
    // Drops the oldest entries while GetCount() reports maxCount_ or more, which leaves room for
    // the insert: a full list of 3 loses its last entry.
    while (GetCount() >= maxCount_)
        entries_.pop_back();
    entries_.insert(entries_.begin(), std::move(entry));
    // The added entry is always at index 0. Nothing is written until Save.
    return 0;
}

void CRecentFileListEx::RemoveAt(LONG index)
{
    if (valid(index))
        entries_.erase(entries_.begin() + index);
}

LONG CRecentFileListEx::RemoveByName(const OLECHAR* name)
{
    // Returns the index that was removed, or -1 when no name matches, in which case RemoveAt does
    // nothing.
    const LONG index = FindName(name);
    RemoveAt(index);
    return index;
}

LONG CRecentFileListEx::FindName(const OLECHAR* name) const
{
    if (!name)
        return -1;
    // Entries without a name are skipped, and the first match in list order wins.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name && equalIgnoringCase(*entries_[i].name, name))
            return LONG(i);
    return -1;
}

CRecentFileListEx::Text CRecentFileListEx::GetName(LONG index) const
{
    return valid(index) ? entries_[size_t(index)].name : std::nullopt;
}

CRecentFileListEx::Text CRecentFileListEx::GetPath(LONG index) const
{
    return valid(index) ? entries_[size_t(index)].path : std::nullopt;
}

CRecentFileListEx::Text CRecentFileListEx::GetOption(LONG index) const
{
    return valid(index) ? entries_[size_t(index)].option : std::nullopt;
}

void CRecentFileListEx::SetPath(LONG index, const OLECHAR* text)
{
    // A null text clears the value, which Save then writes as an empty string.
    if (valid(index))
        entries_[size_t(index)].path = text ? Text(text) : std::nullopt;
}

void CRecentFileListEx::SetOption(LONG index, const OLECHAR* text)
{
    if (valid(index))
        entries_[size_t(index)].option = text ? Text(text) : std::nullopt;
}
