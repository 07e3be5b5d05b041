#pragma once
// Shows the busy-in-background cursor (arrow with a busy sign, not the plain wait cursor)
// for the life of the object; the cursor before it comes back when it goes. Objects nest.
namespace uilib {

class CProcessingCursor
{
public:
    CProcessingCursor();
    virtual ~CProcessingCursor();
    CProcessingCursor(const CProcessingCursor&) = delete;
    CProcessingCursor& operator=(const CProcessingCursor&) = delete;

private:
    bool shown_ = false;
};

} // namespace uilib
