#include "uilib/toolbar_window.h"

#include "com/resources.h"
#include "uilib/command_status.h"
#include "uilib/control_id.h"

#include <QAction>
#include <QIcon>
#include <QToolButton>

namespace uilib {

namespace {

UINT Word(std::span<const unsigned char> data, size_t index)
{
    return UINT(data[index * 2]) | (UINT(data[index * 2 + 1]) << 8);
}

} // namespace

std::optional<ToolbarResource> ParseToolbarResource(std::span<const unsigned char> data)
{
    if (data.size() < 8)
        return std::nullopt;
    ToolbarResource resource;
    resource.imageWidth = int(Word(data, 1));
    resource.imageHeight = int(Word(data, 2));
    const UINT count = Word(data, 3);
    if (data.size() < 8 + size_t(count) * 2)
        return std::nullopt;
    for (UINT i = 0; i < count; ++i)
        resource.commandIds.push_back(Word(data, 4 + i));
    return resource;
}

CSATLToolbarWnd::~CSATLToolbarWnd()
{
    Destroy();
}

QToolBar* CSATLToolbarWnd::Create(QWidget* parent, const QRect& rect, const QString& name, int controlId)
{
    window_ = new QToolBar(name, parent);
    window_->setFloatable(false);
    window_->setMovable(false);
    window_->setGeometry(rect);
    SetControlId(window_, controlId);
    ApplySizes();
    return window_;
}

bool CSATLToolbarWnd::LoadToolBar(UINT resourceId)
{
    const auto data = com::FindResource(module_, "TOOLBAR", resourceId);
    const auto resource = ParseToolbarResource(data);
    if (!resource)
        return false;
    const auto bitmapData = com::FindResource(module_, "BITMAP", resourceId);
    QPixmap images;
    if (bitmapData.empty() || !images.loadFromData(bitmapData.data(), uint(bitmapData.size())))
        images = QPixmap();
    return LoadToolBar(*resource, images);
}

bool CSATLToolbarWnd::LoadToolBar(const ToolbarResource& resource, const QPixmap& images)
{
    if (!SetButtons(resource.commandIds.data(), int(resource.commandIds.size())))
        return false;
    SetSizes(resource.imageWidth + 8, resource.imageHeight + 7, resource.imageWidth, resource.imageHeight);
    return SetBitmap(images);
}

bool CSATLToolbarWnd::SetButtons(const UINT* ids, int count)
{
    if (!window_)
        return false;
    window_->clear();
    for (int i = 0; i < count; ++i) {
        const UINT id = ids ? ids[i] : 0;
        if (ids && id == 0) {
            window_->addSeparator();
            continue;
        }
        QAction* button = window_->addAction(QString());
        SetCommandId(button, int(id));
    }
    ApplySizes();
    return true;
}

void CSATLToolbarWnd::SetSizes(int buttonWidth, int buttonHeight, int imageWidth, int imageHeight)
{
    buttonWidth_ = buttonWidth;
    buttonHeight_ = buttonHeight;
    imageWidth_ = imageWidth;
    imageHeight_ = imageHeight;
    ApplySizes();
}

void CSATLToolbarWnd::ApplySizes()
{
    if (!window_)
        return;
    window_->setIconSize(QSize(imageWidth_, imageHeight_));
    for (QAction* action : window_->actions())
        if (auto* button = qobject_cast<QToolButton*>(window_->widgetForAction(action)))
            button->setFixedSize(buttonWidth_, buttonHeight_);
    window_->update();
}

bool CSATLToolbarWnd::SetBitmap(const QPixmap& bitmap)
{
    if (!window_ || bitmap.isNull() || imageWidth_ <= 0)
        return false;
    const int images = bitmap.width() / imageWidth_;
    int index = 0;
    for (QAction* action : window_->actions()) {
        if (action->isSeparator())
            continue;
        if (index < images)
            action->setIcon(QIcon(bitmap.copy(index * imageWidth_, 0, imageWidth_, imageHeight_)));
        ++index;
    }
    bitmap_ = bitmap;
    return true;
}

void CSATLToolbarWnd::HideButton(UINT commandId, bool hide)
{
    if (!window_)
        return;
    for (QAction* action : window_->actions())
        if (!action->isSeparator() && CommandId(action) == int(commandId))
            action->setVisible(!hide);
}

void CSATLToolbarWnd::Destroy()
{
    delete window_.data();
    window_ = nullptr;
    bitmap_ = QPixmap();
}

} // namespace uilib
