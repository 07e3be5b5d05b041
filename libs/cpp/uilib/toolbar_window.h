#pragma once
// A toolbar window filled from a toolbar resource (image size and command ids, 0 being a
// separator) and a strip of button images.
#include "com/library.h"
#include "com/types.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QToolBar>

#include <optional>
#include <span>
#include <vector>

namespace uilib {

struct ToolbarResource {
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<UINT> commandIds;
};

// Little-endian words: version, image width, image height, count, then the ids. A resource
// shorter than its count says gives nothing.
std::optional<ToolbarResource> ParseToolbarResource(std::span<const unsigned char> data);

class CSATLToolbarWnd
{
public:
    CSATLToolbarWnd() = default;
    ~CSATLToolbarWnd();
    CSATLToolbarWnd(const CSATLToolbarWnd&) = delete;
    CSATLToolbarWnd& operator=(const CSATLToolbarWnd&) = delete;

    QToolBar* Create(QWidget* parent, const QRect& rect, const QString& name, int controlId);
    // Resources come from this module (the library's resource instance).
    void SetResourceInstance(HINSTANCE module) { module_ = module; }
    bool LoadToolBar(UINT resourceId);
    bool LoadToolBar(const ToolbarResource& resource, const QPixmap& images);
    bool SetButtons(const UINT* ids, int count);
    void SetSizes(int buttonWidth, int buttonHeight, int imageWidth, int imageHeight);
    bool SetBitmap(const QPixmap& bitmap);
    void HideButton(UINT commandId, bool hide);
    void Destroy();

    QToolBar* Window() const { return window_; }
    QSize ButtonSize() const { return {buttonWidth_, buttonHeight_}; }
    QSize ImageSize() const { return {imageWidth_, imageHeight_}; }

private:
    void ApplySizes();

    QPointer<QToolBar> window_;
    HINSTANCE module_ = nullptr;
    QPixmap bitmap_;
    int imageWidth_ = 16;
    int imageHeight_ = 15;
    int buttonWidth_ = 24;
    int buttonHeight_ = 22;
};

} // namespace uilib
