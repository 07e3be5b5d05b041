#pragma once
// The container side: a widget that holds one control. It makes the control from its
// class id text ("{...}") or ProgID, or takes one already made, gives it a client site
// (ambient properties by dispatch id, UserMode -709 true by default, and through
// IServiceProvider an undo manager of its own, SID_SOleUndoManager, and the services the
// owner adds), lets it start new or load a saved state, and
// activates it in place over the whole widget; resizing the widget resizes the control
// (its window and its HIMETRIC extent). Destroying the host closes and releases it.
#include "com/ole.h"
#include "com/ptr.h"

#include <QWidget>

#include <string_view>

namespace uilib
{

class HostSite;

class ControlHost : public QWidget
{
  public:
    explicit ControlHost(QWidget* parent = nullptr);
    ~ControlHost() override;

    // Makes the control and hosts it; `state` (optional) is a saved state to load instead
    // of starting new. Any control hosted before is released first. Failures leave the
    // host empty and give the runtime's result.
    HRESULT CreateControl(std::u16string_view classIdOrProgId, IStream* state = nullptr);
    // Hosts a control made and started (loaded or new) elsewhere; it must at least be an
    // IOleObject.
    HRESULT AttachControl(IUnknown* control);
    // Closes the control (without saving) and lets it go.
    void ReleaseControl();

    bool HasControl() const { return bool(control_); }
    HRESULT QueryControl(REFIID iid, void** object) const;
    template <class I> CComPtr<I> Control() const
    {
        CComPtr<I> result;
        QueryControl(I::iid, result.out());
        return result;
    }
    // The control's window while it is active, else null.
    QWidget* ControlWindow() const;

    // Sets an ambient property and tells the control.
    void SetAmbientProperty(DISPID id, const VARIANT& value);
    // Adds a service the site's IServiceProvider hands out (replacing one of the same id).
    void AddService(REFGUID service, IUnknown* provider);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    HRESULT Host(IUnknown* control, IStream* state, bool made);
    void PlaceControl();

    HostSite* hostSite_ = nullptr; // one reference
    CComPtr<IOleObject> control_;
};

} // namespace uilib
