#pragma once
// A toolbar window filled from a toolbar resource (image size and command ids, 0 being a
// separator) and a strip of button images whose greys follow the system's button colours.
#include "com/library.h"
#include "com/types.h"
#include "uilib/gdi/device.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QToolBar>

#include <optional>
#include <span>
#include <vector>

namespace uilib
{

struct ToolbarResource {
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<UINT> commandIds;
};

// Little-endian words: version, image width, image height, count, then the ids. A resource
// shorter than its count says gives nothing.
std::optional<ToolbarResource> ParseToolbarResource(std::span<const unsigned char> data);

// Window styles of Create.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;

// Major * 65536 + minor version of the common controls the toolbar follows; there is no
// such library here, so it is the base version 4.0.
DWORD CommonControlsVersion();

class CSATLToolbarWnd
{
  public:
    CSATLToolbarWnd() = default;
    ~CSATLToolbarWnd();
    CSATLToolbarWnd(const CSATLToolbarWnd&) = delete;
    CSATLToolbarWnd& operator=(const CSATLToolbarWnd&) = delete;

    // Style 0 means child, visible, clipping siblings and children.
    QToolBar* Create(QWidget* parent, const QRect& rect, const QString& name, DWORD style, DWORD exStyle,
                     int controlId);
    // Resources come from this module (the library's resource instance).
    void SetResourceInstance(HINSTANCE module) { module_ = module; }
    bool LoadToolBar(UINT resourceId);
    bool LoadToolBar(const ToolbarResource& resource, const QPixmap& images);
    bool SetButtons(const UINT* ids, int count);
    void SetSizes(int buttonWidth, int buttonHeight, int imageWidth, int imageHeight);
    // Loads the bitmap resource of that id, background to the button face or all its greys
    // to the system colours (SetButtonFaceBackground).
    bool LoadBitmap(UINT resourceId);
    // Takes the bitmap over when the toolbar accepts it (at least one image wide).
    bool SetBitmap(HBITMAP bitmap);
    bool SetBitmap(const QPixmap& bitmap);
    void SetButtonFaceBackground(bool buttonFace) { buttonFaceBackground_ = buttonFace; }
    void HideButton(UINT commandId, bool hide);
    void Destroy();

    QToolBar* Window() const { return window_; }
    QSize ButtonSize() const { return {buttonWidth_, buttonHeight_}; }
    QSize ImageSize() const { return {imageWidth_, imageHeight_}; }
    HBITMAP Bitmap() const { return bitmap_; }

  private:
    bool ApplyResource(const ToolbarResource& resource);
    void ApplySizes();
    void ApplyImages();

    QPointer<QToolBar> window_;
    HINSTANCE module_ = nullptr;
    HBITMAP bitmap_ = 0;
    DWORD style_ = 0;
    bool buttonFaceBackground_ = false;
    int imageWidth_ = 16;
    int imageHeight_ = 15;
    int buttonWidth_ = 24;
    int buttonHeight_ = 22;
};

} // namespace uilib
