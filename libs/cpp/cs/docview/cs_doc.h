// A document that may own sub-documents. Saving and closing act on the root of the tree:
// a sub-document's Save saves the root, and its Close closes the root after telling it
// whether any document of the tree is modified.
#pragma once

#include "com/types.h"

#include <vector>

class CSDoc
{
  public:
    static constexpr UINT ID_FILE_CLOSE = 0xE102;
    static constexpr UINT ID_FILE_SAVE = 0xE103;
    static constexpr UINT ID_FILE_SAVE_AS = 0xE104;

    // A sub-document of `parent` (not owned by it), or a root.
    explicit CSDoc(CSDoc* parent = nullptr);
    virtual ~CSDoc();
    CSDoc(const CSDoc&) = delete;
    CSDoc& operator=(const CSDoc&) = delete;

    CSDoc* Parent() const { return parent_; }
    const std::vector<CSDoc*>& SubDocuments() const { return subDocuments_; }
    CSDoc* Root();

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    // The root first, then each sub-document in order, depth first, stopping at the first
    // that is modified.
    bool IsTreeModified() const;

    // True when the command is this class's; the update of save, close and save-as always
    // enables them.
    bool OnCommand(UINT id);
    bool IsCommandEnabled(UINT id) const;

  protected:
    // The file-save of the framework; the application saves its tree here.
    virtual bool DoFileSave() { return true; }
    // The root is told the tree's modified state before it closes (the second argument is 0).
    virtual void ReceiveTreeState(bool modified, int reserved) {}
    // The framework's close: the application asks to save a modified tree and closes.
    virtual void CloseDocument() {}

  private:
    CSDoc* parent_;
    std::vector<CSDoc*> subDocuments_;
    bool modified_ = false;
};
