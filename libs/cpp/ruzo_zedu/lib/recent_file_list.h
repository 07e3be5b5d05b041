// The most recently used files of a client, newest first, each with a file name, a path
// and an option text, kept in one registry key:
//   FileCount      REG_DWORD  the maximum count
//   <i>FileName    REG_SZ     name of entry i (0 is the newest)
//   <i>FilePath    REG_SZ     its path
//   <i>Option      REG_SZ     its option text
// Nothing reaches the registry except through Save and a SetMaxCount that shortens the list.
#pragma once

#include "com/registry.h"

#include <optional>
#include <string>
#include <vector>

class CRecentFileListEx
{
  public:
    using Text = std::optional<std::u16string>;
    struct Entry {
        Text name;
        Text path;
        Text option;
    };
    // The maximum count always lies in this range (values outside are clamped): a list of
    // at least one entry, and a registry key that never makes a load run away.
    static constexpr LONG MinMaxCount = 1;
    static constexpr LONG MaxMaxCount = 100;

    CRecentFileListEx() = default;
    CRecentFileListEx(const CRecentFileListEx&) = delete;
    CRecentFileListEx& operator=(const CRecentFileListEx&) = delete;
    virtual ~CRecentFileListEx();

    HKEY GetKey() const { return handle_; }
    // Closes the list's own handle and reads the list from `key`, which it never closes.
    void AttachKey(HKEY key);
    // Opens or creates root\path and reads the list from it, replacing what the list held.
    // ERROR_SUCCESS or the registry's failure (the list then has no key).
    LONG OpenKey(HKEY root, const OLECHAR* path);
    LONG SetKeyPath(const OLECHAR* path) { return OpenKey(HKEY_CURRENT_USER, path); }
    const Text& KeyPath() const { return keyPath_; }
    // Writes the list; numbered values beyond it are deleted. The first failure is returned.
    LONG Save();

    LONG GetMaxCount() const { return maxCount_; }
    // A shorter maximum drops the oldest entries and saves at once.
    LONG SetMaxCount(LONG count);
    LONG GetCount() const { return LONG(entries_.size()); }
    // 0 on success, -1 for no name.
    LONG Add(const OLECHAR* name);
    void RemoveAt(LONG index);
    // The index removed, or -1.
    LONG RemoveByName(const OLECHAR* name);
    void RemoveAllEntries() { entries_.clear(); }
    // -1 for no name or one not in the list; names compare ignoring case.
    LONG FindName(const OLECHAR* name) const;

    // None for an index out of range.
    Text GetName(LONG index) const;
    Text GetPath(LONG index) const;
    Text GetOption(LONG index) const;
    void SetPath(LONG index, const OLECHAR* text);
    void SetOption(LONG index, const OLECHAR* text);

  private:
    void LoadRecentFileList();
    void closeOwnKey();
    bool valid(LONG index) const { return index >= 0 && index < GetCount(); }

    HKEY root_ = 0;
    Text keyPath_;
    HKEY handle_ = 0;
    bool attached_ = false;
    LONG maxCount_ = 5;
    std::vector<Entry> entries_;
};
