#pragma once
// Cursors shown for the life of an object, when there is a screen to show them on; the
// cursor before comes back when the object goes. Objects nest.
#include <Qt>

namespace uilib
{

class OverrideCursor
{
  public:
    explicit OverrideCursor(Qt::CursorShape shape);
    virtual ~OverrideCursor();
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;

  private:
    bool shown_ = false;
};

// The busy-in-background cursor (arrow with a busy sign, not the plain wait cursor).
class CProcessingCursor : public OverrideCursor
{
  public:
    CProcessingCursor() : OverrideCursor(Qt::BusyCursor) {}
};

// The plain wait cursor, for work the user waits for.
class CSAWaitCursor : public OverrideCursor
{
  public:
    CSAWaitCursor() : OverrideCursor(Qt::WaitCursor) {}
};

} // namespace uilib
