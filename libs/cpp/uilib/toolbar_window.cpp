/*
 * Builds a QToolBar from a toolbar resource's ids and sizes, and gives its buttons icons cut from
 * one bitmap strip. Non-zero ids become buttons tagged with the id, and zero ids become
 * separators. Each button stores its image index, counted over buttons only. SetButtons and
 * SetSizes reapply the fixed button sizes, while SetButtons and SetBitmap recut the icons. The
 * wrapper owns the HBITMAP it accepts and deletes it when it is replaced or on Destroy, which the
 * destructor also calls.
 */
#include "uilib/toolbar_window.h"

#include "com/resources.h"
#include "uilib/command_status.h"
#include "uilib/control_id.h"
#include "uilib/gdi/sys_color_bitmap.h"

#include <QAction>
#include <QIcon>
#include <QToolButton>

namespace uilib
{

namespace
{

// Reads 16-bit little-endian word number index, so index 3 covers bytes 6 and 7; the caller checks
// the length first.
UINT Word(std::span<const unsigned char> data, size_t index)
{
    return UINT(data[index * 2]) | (UINT(data[index * 2 + 1]) << 8);
}

constexpr DWORD kDefaultStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// Index of a button's image in the strip.
constexpr const char* kImageIndex = "uilibImageIndex";

} // namespace

DWORD CommonControlsVersion()
{
    static const DWORD version = 0x40000;
    return version;
}

std::optional<ToolbarResource> ParseToolbarResource(std::span<const unsigned char> data)
{
    if (data.size() < 8)
        return std::nullopt;
    ToolbarResource resource;
    // Word 0, the version, is not read.
    resource.imageWidth = int(Word(data, 1));
    resource.imageHeight = int(Word(data, 2));
    const UINT count = Word(data, 3);
    // Ids start at byte 8, two bytes each, so ten ids need 28 bytes.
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

QToolBar* CSATLToolbarWnd::Create(QWidget* parent, const QRect& rect, const QString& name, DWORD style, DWORD,
                                  int controlId)
{
    // Style 0 selects the default, which has WS_VISIBLE but not TBSTYLE_FLAT; the second style
    // argument is not used.
    style_ = style ? style : kDefaultStyle;
    window_ = new QToolBar(name, parent);
    window_->setFloatable(false);
    window_->setMovable(false);
    window_->setGeometry(rect);
    SetControlId(window_, controlId);
    // Applies the current sizes: 16 x 15 images and 24 x 22 buttons unless SetSizes ran earlier.
    ApplySizes();
    if (style_ & WS_VISIBLE)
        window_->show();
    return window_;
}

bool CSATLToolbarWnd::LoadToolBar(UINT resourceId)
{
    // The steps run in order and stop at the first failure, so a failed bitmap load leaves the
    // buttons already set.
    const auto resource = ParseToolbarResource(com::FindResource(module_, "TOOLBAR", resourceId));
    return resource && ApplyResource(*resource) && LoadBitmap(resourceId);
}

bool CSATLToolbarWnd::LoadBitmap(UINT resourceId)
{
    const HBITMAP bitmap = buttonFaceBackground_ ? LoadBtnFaceBitmap(module_, resourceId)
                                                 : LoadSysColorBitmap(module_, resourceId, false);
    // SetBitmap takes the handle only on success, so a refused one is deleted here.
    if (SetBitmap(bitmap))
        return true;
    DeleteObject(bitmap);
    return false;
}

bool CSATLToolbarWnd::LoadToolBar(const ToolbarResource& resource, const QPixmap& images)
{
    return ApplyResource(resource) && SetBitmap(images);
}

// Buttons, then button size = image size + 8 x 7.
bool CSATLToolbarWnd::ApplyResource(const ToolbarResource& resource)
{
    if (!SetButtons(resource.commandIds.data(), int(resource.commandIds.size())))
        return false;
    // For 16 x 15 images this gives 24 x 22 buttons.
    SetSizes(resource.imageWidth + 8, resource.imageHeight + 7, resource.imageWidth, resource.imageHeight);
    return true;
}

bool CSATLToolbarWnd::SetButtons(const UINT* ids, int count)
{
    if (!window_)
        return false;
    // Removes all previous buttons and separators, so each call starts over.
    window_->clear();
    // The flat style or version 0x40047 gives 6 pixels, otherwise 8; with the fixed version
    // 0x40000 only the flag matters.
    const int separatorWidth = (style_ & TBSTYLE_FLAT) || CommonControlsVersion() == 0x40047 ? 6 : 8;
    int image = 0;
    for (int i = 0; i < count; ++i) {
        const UINT id = ids ? ids[i] : 0;
        // A zero id is a separator only when a list is given; without one, every entry is a button
        // with id 0.
        if (ids && id == 0) {
            QAction* separator = window_->addSeparator();
            if (QWidget* line = window_->widgetForAction(separator))
                line->setFixedWidth(separatorWidth);
            continue;
        }
        QAction* button = window_->addAction(QString());
        SetCommandId(button, int(id));
        // Without a list every button shows the first image.
        button->setProperty(kImageIndex, ids ? image++ : 0);
    }
    // New buttons need the fixed size and an icon from the held bitmap, if there is one.
    ApplySizes();
    ApplyImages();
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
    // Separators are not tool buttons, so the cast skips them.
    for (QAction* action : window_->actions())
        if (auto* button = qobject_cast<QToolButton*>(window_->widgetForAction(action)))
            button->setFixedSize(buttonWidth_, buttonHeight_);
    window_->update();
}

bool CSATLToolbarWnd::SetBitmap(HBITMAP bitmap)
{
    const QImage image = BitmapImage(bitmap);
    // Refused for no window, an unreadable handle, a zero image width, or a strip narrower than
    // one image; the caller then keeps the handle.
    if (!window_ || image.isNull() || imageWidth_ <= 0 || image.width() < imageWidth_)
        return false;
    // Setting the same handle again must not delete it.
    if (bitmap_ != bitmap)
        DeleteObject(bitmap_);
    bitmap_ = bitmap;
    ApplyImages();
    return true;
}

bool CSATLToolbarWnd::SetBitmap(const QPixmap& bitmap)
{
    const HBITMAP handle = CreateBitmapFromImage(bitmap.toImage());
    if (SetBitmap(handle))
        return true;
    DeleteObject(handle);
    return false;
}

// The button face around the images shows the toolbar's own background, so that hovered
// and pressed buttons keep their look.
void CSATLToolbarWnd::ApplyImages()
{
    const QImage strip = BitmapImage(bitmap_);
    if (!window_ || strip.isNull() || imageWidth_ <= 0)
        return;
    // Only whole images count: a 144-wide strip with 16-wide images gives 9, and a button whose
    // index is 9 or more keeps its old icon.
    const int images = strip.width() / imageWidth_;
    const QColor face(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
                      GetBValue(GetSysColor(COLOR_BTNFACE)));
    for (QAction* action : window_->actions()) {
        // Separators have no index property and read as 0, hence the separate separator check.
        const int index = action->property(kImageIndex).toInt();
        if (action->isSeparator() || index >= images)
            continue;
        QPixmap image = QPixmap::fromImage(strip.copy(index * imageWidth_, 0, imageWidth_, imageHeight_));
        // Pixels exactly in the button face colour become transparent.
        image.setMask(image.createMaskFromColor(face, Qt::MaskInColor));
        action->setIcon(QIcon(image));
    }
}

void CSATLToolbarWnd::HideButton(UINT commandId, bool hide)
{
    if (!window_)
        return;
    // Every button with that id is hidden or shown, not only the first.
    for (QAction* action : window_->actions())
        if (!action->isSeparator() && CommandId(action) == int(commandId))
            action->setVisible(!hide);
}

void CSATLToolbarWnd::Destroy()
{
    // The QPointer is null if the parent already deleted the toolbar, and deleting null does
    // nothing.
    delete window_.data();
    window_ = nullptr;
    DeleteObject(bitmap_);
    // Zeroing the handle keeps a second Destroy, such as the destructor's, from deleting it again.
    bitmap_ = 0;
}

} // namespace uilib
