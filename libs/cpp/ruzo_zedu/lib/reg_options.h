// A registry location (root and path) opened only for one piece of work at a time:
// Process(mode) opens the key for the mode, does the mode's work and closes it again.
#pragma once

#include "com/registry.h"

#include <optional>
#include <string>

enum RegProcessMode : int {
    RegLoad = 0,          // open for reading, load the values
    RegSave = 1,          // create, write every value
    RegSaveAsDefault = 2, // create, write the values the registry does not hold
    RegDeleteValues = 3,  // create, delete every value
};

class CRegOptions
{
  public:
    CRegOptions() = default;
    CRegOptions(const CRegOptions&) = delete;
    CRegOptions& operator=(const CRegOptions&) = delete;
    virtual ~CRegOptions();
    // Does the mode's work on the open key; the base has none.
    virtual HRESULT Process(RegProcessMode) { return S_OK; }

    HKEY Root() const { return root_; }
    void SetRoot(HKEY root) { root_ = root; }
    // The path below the root, or none; a derived class may build it when it is asked for
    // instead of keeping it whole.
    virtual std::optional<std::u16string> PathText() const { return path_; }
    // Closes the handle and replaces the path (none for a null text).
    void SetPath(const OLECHAR* path);
    bool Opened() const { return opened_; }

    // Opens (mode 0) or creates (other modes) the key; a key already open stays as it is.
    // No path gives HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER).
    HRESULT Open(RegProcessMode mode);
    void Close();
    HKEY Handle() const { return handle_; }

    // The value's data as text, or `fallback` when it cannot be read.
    std::optional<std::u16string> ReadString(const OLECHAR* name,
                                             const std::optional<std::u16string>& fallback);
    LONG WriteString(const OLECHAR* name, const std::u16string& text);
    // Writes only when the registry holds no non-empty text under the name.
    LONG WriteStringIfEmpty(const OLECHAR* name, const std::u16string& text);
    // Deletes the values, then the key itself; a key that cannot be deleted (it still has
    // registry sub-keys of its own) is reported.
    HRESULT DeleteKey();

  private:
    HKEY root_ = HKEY_LOCAL_MACHINE;
    std::optional<std::u16string> path_;
    HKEY handle_ = 0;
    bool opened_ = false;
};
