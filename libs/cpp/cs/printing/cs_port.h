// An output port: a device context seen in twips (1/1440 inch) at a zoom. Layout is done
// in twips; the port turns twips into the device's pixels, reports the page in twips and
// selects the cache's fonts into the context (a printer's own realised fonts on a printer,
// fonts scaled to the zoom elsewhere).
#pragma once

#include "cs/cs_object.h"
#include "uilib/gdi/device.h"

#include <array>
#include <cstdint>

class LogicalFont;

class CSPort : public CSObjectWithDependencies
{
    CS_DECLARE_CLASS(CSPort)
  public:
    // What a printer tells the dependants of its port before the port goes.
    static constexpr uint16_t PortClosing = 2;

    CSPort() = default;
    explicit CSPort(HDC dc) { Attach(dc, 1, 1); }
    CSPort(HDC dc, uint16_t numerator, uint16_t denominator) { Attach(dc, numerator, denominator); }
    ~CSPort() override;

    // The context is not owned. A zero numerator or denominator counts as 1.
    void Attach(HDC dc, uint16_t numerator, uint16_t denominator, int32_t originX = 0, int32_t originY = 0);
    // The port depends on `owner` (none to forget it) and leaves it when it goes.
    void SetOwner(CSObjectWithDependencies* owner);

    uilib::POINT ToDevice(uilib::POINT twips) const;
    uilib::POINT ToTwips(uilib::POINT device) const;
    // Twips; without a context 1440 x 1440 for the sizes and 0, 0 for the offset.
    uilib::POINT PhysicalPageSize() const;
    uilib::POINT PrintableSize() const;
    uilib::POINT PrintableOffset() const;

    // None selects the stock font. False when the font could not be selected (the stock
    // font is then selected and no font remembered).
    bool SelectFont(LogicalFont* font, int angle);
    LogicalFont* SelectedFont() const { return selectedFont; }

    void ReceiveNotification(CSObject* sender, uint16_t event, intptr_t extra) override;

    HDC dc = 0;
    uint16_t zoomNumerator = 1;
    uint16_t zoomDenominator = 1;
    CSObjectWithDependencies* owner = nullptr;
    // Device x, twips x, device y, twips y.
    std::array<int32_t, 4> scale{1, 1, 1, 1};
    int32_t originX = 0;
    int32_t originY = 0;
    uint16_t isPrinterPort = 0;

  private:
    void selectStock();

    LogicalFont* selectedFont = nullptr;
    int selectedAngle = 0;
    HFONT font = 0; // the port's own font object, when it made one
};
