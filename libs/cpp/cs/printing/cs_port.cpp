/*
 * Maps layout twips to a device context's pixels at a zoom, and keeps one font selected into that
 * context. Attach works out scale from the context's pixels per inch; ToDevice and ToTwips use it
 * in both directions, and the page queries pass device capabilities through ToTwips. SelectFont
 * remembers the logical font and angle it selected and owns any font it had to create, deleting it
 * when that font is replaced or the port goes. SetOwner makes the port a dependant of its owner,
 * and the owner's PortClosing makes it let go.
 */
#include "printing/cs_port.h"

#include "printing/font_cache.h"
#include "uilib/gdi/printer_device.h"

#include <climits>

// With a null maker, ReadObject cannot make a CSPort from an archive.
CS_IMPLEMENT_CLASS(CSPort, CSObjectWithDependencies, nullptr)

namespace
{
// The largest value means "no limit" and stays so in both directions.
int32_t Scaled(int32_t value, int32_t to, int32_t from)
{
    if (value == INT32_MAX)
        return INT32_MAX;
    return uilib::MulDiv(value, to, from);
}
} // namespace

CSPort::~CSPort()
{
    // A printer port warns its dependants first, then leaves its own owner.
    if (isPrinterPort)
        NotifyDependants(PortClosing, 0);
    SetOwner(nullptr);
    // The stock font is selected first, so the context no longer holds the font when it is
    // deleted.
    if (selectedFont && dc)
        uilib::SelectObject(dc, uilib::GetStockObject(uilib::SYSTEM_FONT));
    if (font)
        uilib::DeleteObject(font);
}

void CSPort::Attach(HDC context, uint16_t numerator, uint16_t denominator, int32_t x, int32_t y)
{
    dc = context;
    // A zero numerator or denominator becomes 1, which keeps Scaled from dividing by zero.
    zoomNumerator = numerator ? numerator : 1;
    zoomDenominator = denominator ? denominator : 1;
    originX = x;
    originY = y;
    // Without a context, 1440 per inch makes one device unit one twip at zoom 1:1.
    int32_t pixelsX = 1440;
    int32_t pixelsY = 1440;
    if (dc) {
        // Pixels per inch in the context's logical units, whatever its mapping.
        uilib::POINT points[2] = {
            {0, 0},
            {uilib::GetDeviceCaps(dc, uilib::LOGPIXELSX), uilib::GetDeviceCaps(dc, uilib::LOGPIXELSY)}};
        // On a 600 dpi context in MM_TEXT this gives 600, so scale is {600, 1440, 600, 1440} and
        // 1440 twips map to 600 pixels.
        uilib::DPtoLP(dc, points, 2);
        pixelsX = points[1].x - points[0].x;
        pixelsY = points[1].y - points[0].y;
    }
    scale = {pixelsX * zoomNumerator, int32_t(zoomDenominator) * 1440, pixelsY * zoomNumerator,
             int32_t(zoomDenominator) * 1440};
}

void CSPort::SetOwner(CSObjectWithDependencies* newOwner)
{
    // The old owner is left first, so the port is never a dependant of two owners.
    if (owner)
        owner->RemoveDependant(this);
    owner = newOwner;
    if (owner)
        owner->AddDependant(this);
}

uilib::POINT CSPort::ToDevice(uilib::POINT twips) const
{
    return {Scaled(twips.x, scale[0], scale[1]), Scaled(twips.y, scale[2], scale[3])};
}

uilib::POINT CSPort::ToTwips(uilib::POINT device) const
{
    return {Scaled(device.x, scale[1], scale[0]), Scaled(device.y, scale[3], scale[2])};
}

uilib::POINT CSPort::PhysicalPageSize() const
{
    if (!dc)
        return {1440, 1440};
    return ToTwips(
        {uilib::GetDeviceCaps(dc, uilib::PHYSICALWIDTH), uilib::GetDeviceCaps(dc, uilib::PHYSICALHEIGHT)});
}

uilib::POINT CSPort::PrintableSize() const
{
    if (!dc)
        return {1440, 1440};
    return ToTwips({uilib::GetDeviceCaps(dc, uilib::HORZRES), uilib::GetDeviceCaps(dc, uilib::VERTRES)});
}

uilib::POINT CSPort::PrintableOffset() const
{
    if (!dc)
        return {0, 0};
    return ToTwips(
        {uilib::GetDeviceCaps(dc, uilib::PHYSICALOFFSETX), uilib::GetDeviceCaps(dc, uilib::PHYSICALOFFSETY)});
}

void CSPort::selectStock()
{
    uilib::SelectObject(
        dc, uilib::GetStockObject(isPrinterPort ? uilib::DEVICE_DEFAULT_FONT : uilib::SYSTEM_FONT));
}

bool CSPort::SelectFont(LogicalFont* logical, int angle)
{
    // The same font at the same angle is already selected; a null font always reselects the stock
    // font.
    if (logical == selectedFont && angle == selectedAngle && logical)
        return true;
    if (!logical) {
        if (dc)
            selectStock();
        selectedFont = nullptr;
        selectedAngle = 0;
        return true;
    }
    HFONT chosen = 0;
    HFONT made = 0;
    // A printer at angle 0 uses the logical font's own realised handle, which the port does not
    // own, so made stays 0.
    if (isPrinterPort && angle == 0) {
        chosen = logical->font;
    } else {
        uilib::LOGFONTW log{};
        if (isPrinterPort) {
            // Without a font handle, or when its description cannot be read, an empty description
            // is used.
            if (!logical->font || !uilib::GetObjectW(logical->font, sizeof log, &log))
                log = {};
        } else {
            // Elsewhere the logical font's description is scaled into device units through
            // ToDevice.
            logical->GetLogFont(log, true);
            const uilib::POINT size = ToDevice({log.lfWidth, log.lfHeight});
            log.lfWidth = size.x;
            log.lfHeight = size.y;
        }
        // Angles are in tenths of a degree here, so 90 becomes 900.
        log.lfEscapement = log.lfOrientation = angle * 10;
        // With no face name and zero height, no font is made, and selection fails below.
        if (log.lfFaceName[0] || log.lfHeight)
            made = chosen = uilib::CreateFontIndirectW(&log);
    }
    if (!dc || !chosen || !uilib::SelectObject(dc, chosen)) {
        if (made)
            uilib::DeleteObject(made);
        if (dc)
            selectStock();
        selectedFont = nullptr;
        selectedAngle = 0;
        return false;
    }
    // The old owned font is deleted only after the new one is selected, so the context never holds
    // a deleted font.
    if (font)
        uilib::DeleteObject(font);
    font = made;
    selectedFont = logical;
    selectedAngle = angle;
    return true;
}

void CSPort::ReceiveNotification(CSObject* sender, uint16_t event, intptr_t)
{
    // Only the owner's closing clears the owner; the same event from any other sender is ignored.
    if (event == PortClosing && sender && sender == owner)
        SetOwner(nullptr);
}
