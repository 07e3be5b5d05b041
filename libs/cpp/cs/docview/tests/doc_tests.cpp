// Document trees: save and close act on the root.
#include "cs/docview/cs_doc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records what the framework's side of a document is asked to do.
class RecordingDoc : public CSDoc
{
  public:
    // The log is held by reference, so it must outlive the document. A parent makes this a
    // sub-document of that parent's tree.
    RecordingDoc(std::string name, std::vector<std::string>& log, CSDoc* parent = nullptr)
        : CSDoc(parent), name_(std::move(name)), log_(log)
    {
    }

  protected:
    bool DoFileSave() override
    {
        log_.push_back(name_ + " saves");
        return true;
    }
    void ReceiveTreeState(bool modified, int reserved) override
    {
        // The reserved argument is logged too, so the expectations pin both the modified state and
        // that value.
        log_.push_back(name_ + (modified ? " told modified " : " told clean ") + std::to_string(reserved));
    }
    void CloseDocument() override { log_.push_back(name_ + " closes"); }

  private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(CSDoc, SaveAndCloseOfASubDocumentActOnTheRoot)
{
    std::vector<std::string> log;
    RecordingDoc root("root", log);
    RecordingDoc chapter("chapter", log, &root);
    RecordingDoc section("section", log, &chapter);
    EXPECT_EQ(section.Root(), &root);

    // The section is two levels below the root, yet only the root is told its state and closes.
    EXPECT_TRUE(section.OnCommand(CSDoc::ID_FILE_CLOSE));
    EXPECT_EQ(log, (std::vector<std::string>{"root told clean 0", "root closes"}));
    log.clear();

    // Only the section is marked modified. Saving and closing through the chapter still shows the
    // root saving and being told modified.
    section.SetModifiedFlag();
    EXPECT_TRUE(chapter.OnCommand(CSDoc::ID_FILE_SAVE));
    EXPECT_TRUE(chapter.OnCommand(CSDoc::ID_FILE_CLOSE));
    EXPECT_EQ(log, (std::vector<std::string>{"root saves", "root told modified 0", "root closes"}))
        << "a modified document deep in the tree makes the tree modified";

    EXPECT_FALSE(root.OnCommand(0xE201)) << "linked items are not handled here";
    for (UINT id : {CSDoc::ID_FILE_SAVE, CSDoc::ID_FILE_CLOSE, CSDoc::ID_FILE_SAVE_AS})
        EXPECT_TRUE(section.IsCommandEnabled(id));
}

TEST(CSDoc, AParentThatGoesFirstLeavesRoots)
{
    std::vector<std::string> log;
    auto root = std::make_unique<RecordingDoc>("root", log);
    RecordingDoc sub("sub", log, root.get());
    // Destroying the parent first must detach the child: its parent becomes null, it is its own
    // root, and a close reaches it.
    root.reset();
    EXPECT_EQ(sub.Parent(), nullptr);
    EXPECT_EQ(sub.Root(), &sub);
    sub.OnCommand(CSDoc::ID_FILE_CLOSE);
    EXPECT_EQ(log.back(), "sub closes");
}
} // namespace
