/*
 * Keeps documents in a tree through each one's parent pointer and its parent's list of
 * sub-documents, both set up in the constructor and undone in the destructor. Save and close act
 * on the root, and the tree counts as modified when any document in it is.
 */
#include "docview/cs_doc.h"

#include <algorithm>

// A document registers itself with its parent at construction, so the parent's list always holds
// every live child.
CSDoc::CSDoc(CSDoc* parent) : parent_(parent)
{
    if (parent_)
        parent_->subDocuments_.push_back(this);
}

CSDoc::~CSDoc()
{
    // Sub-documents outliving their parent become roots rather than point at nothing.
    for (CSDoc* sub : subDocuments_)
        sub->parent_ = nullptr;
    if (parent_)
        std::erase(parent_->subDocuments_, this);
}

CSDoc* CSDoc::Root()
{
    CSDoc* root = this;
    while (root->parent_)
        root = root->parent_;
    return root;
}

// Recurses through the whole tree; the depth of recursion equals the tree's depth.
bool CSDoc::IsTreeModified() const
{
    if (modified_)
        return true;
    return std::any_of(subDocuments_.begin(), subDocuments_.end(),
                       [](const CSDoc* sub) { return sub->IsTreeModified(); });
}

bool CSDoc::OnCommand(UINT id)
{
    switch (id) {
    case ID_FILE_SAVE:
        Root()->DoFileSave();
        return true;
    case ID_FILE_CLOSE: {
        CSDoc* root = Root();
        // The modified state is handed over before CloseDocument runs.
        root->ReceiveTreeState(root->IsTreeModified(), 0);
        root->CloseDocument();
        return true;
    }
    default:
        return false;
    }
}

bool CSDoc::IsCommandEnabled(UINT id) const
{
    return id == ID_FILE_SAVE || id == ID_FILE_CLOSE || id == ID_FILE_SAVE_AS;
}
