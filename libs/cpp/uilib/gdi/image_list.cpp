// Image lists: pictures of one size behind a handle of the device table, as the lists and
// trees of the controls draw their items' icons with.
#include "uilib/gdi/device_state.h"

#include <QPainter>

namespace uilib
{

using namespace detail;

namespace
{

ImageListObject* List(HIMAGELIST list)
{
    const auto found = tables().objects.find(list);
    // Null for an unknown handle or one of another kind, so a font or bitmap handle is never
    // treated as a list.
    return found == tables().objects.end() ? nullptr : std::get_if<ImageListObject>(&found->second);
}

// The picture at the list's size, centred when its own differs.
QImage Fitted(const ImageListObject& list, const QImage& picture)
{
    // Every stored picture is premultiplied ARGB, whether it fits as given or is fitted.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.width() == list.width && image.height() == list.height)
        return image;
    QImage fitted(list.width, list.height, QImage::Format_ARGB32_Premultiplied);
    fitted.fill(Qt::transparent);
    QPainter painter(&fitted);
    // Pictures are only shrunk, keeping their aspect ratio; smaller ones are centred unscaled. A
    // 32x16 picture in a 16x16 list becomes 16x8, placed 4 pixels down.
    const QImage scaled =
        image.width() > list.width || image.height() > list.height
            ? image.scaled(list.width, list.height, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image;
    painter.drawImage((list.width - scaled.width()) / 2, (list.height - scaled.height()) / 2, scaled);
    return fitted;
}

} // namespace

// The flags and growth count are ignored; initial only reserves space.
HIMAGELIST ImageList_Create(int width, int height, UINT, int initial, int)
{
    if (width <= 0 || height <= 0)
        return 0;
    ImageListObject list{width, height, {}};
    if (initial > 0)
        list.images.reserve(size_t(initial));
    return Add(std::move(list));
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    if (!List(list))
        return FALSE;
    tables().objects.erase(list);
    return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    ImageListObject* images = List(list);
    const QImage picture = IconImage(icon);
    // An index of -1 appends and any other valid index replaces; an index equal to the count is
    // refused.
    if (!images || picture.isNull() || index < -1 || index >= int(images->images.size()))
        return -1;
    QImage fitted = Fitted(*images, picture);
    if (index == -1) {
        images->images.push_back(std::move(fitted));
        return int(images->images.size()) - 1;
    }
    images->images[size_t(index)] = std::move(fitted);
    return index;
}

int ImageList_Add(HIMAGELIST list, HBITMAP strip, COLORREF transparent)
{
    ImageListObject* images = List(list);
    const QImage picture = BitmapImage(strip);
    // A strip narrower than one picture adds nothing and returns -1.
    if (!images || picture.isNull() || picture.width() < images->width)
        return -1;
    const int first = int(images->images.size());
    // The strip is cut into list-width slices from the left; leftover columns are dropped, so a
    // 40-wide strip in a 16-wide list gives two pictures.
    for (int x = 0; x + images->width <= picture.width(); x += images->width) {
        QImage one = picture.copy(x, 0, images->width, images->height).convertToFormat(QImage::Format_ARGB32);
        // Pixels whose red, green and blue match the key become fully transparent; alpha takes no
        // part in the match.
        if (transparent != CLR_NONE) {
            const QRgb key = ToQColor(transparent).rgb();
            for (int y = 0; y < one.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(one.scanLine(y));
                for (int i = 0; i < one.width(); ++i)
                    if ((line[i] & 0xFFFFFF) == (key & 0xFFFFFF))
                        line[i] = 0;
            }
        }
        images->images.push_back(one.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // The index of the first picture added.
    return first;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    const ImageListObject* images = List(list);
    return images ? int(images->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height)
{
    const ImageListObject* images = List(list);
    if (!images || !width || !height)
        return FALSE;
    *width = images->width;
    *height = images->height;
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    const ImageListObject* images = List(list);
    if (!images || index < 0 || index >= int(images->images.size()))
        return FALSE;
    // A copy, so the highlight tint never reaches the stored picture.
    QImage image = images->images[size_t(index)];
    if (style & ILD_SELECTED) {
        // Half covered by the highlight colour where the picture is not transparent.
        QPainter tint(&image);
        // SourceAtop keeps the picture's alpha, so only its visible pixels are tinted.
        tint.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        QColor highlight = ToQColor(GetSysColor(COLOR_HIGHLIGHT));
        highlight.setAlpha(128);
        tint.fillRect(image.rect(), highlight);
    }
    return DrawImage(dc, x, y, image, images->width, images->height);
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT)
{
    const ImageListObject* images = List(list);
    if (!images || index < 0 || index >= int(images->images.size()))
        return 0;
    return CreateIconFromImage(images->images[size_t(index)]);
}

} // namespace uilib
