#pragma once
// Printers and text metrics in the device layer: contexts over a QPrinter, the metrics and
// face name of the selected font at the context's own resolution (a printer's fonts are
// measured on the printer, so that what is laid out on screen matches what prints), and
// a printer's page settings changed between pages.
#include "uilib/gdi/device.h"

class QPageLayout;
class QPrinter;

namespace uilib
{

// TEXTMETRICW is the one of com/font.h.

// tmPitchAndFamily bits.
constexpr BYTE TMPF_FIXED_PITCH = 0x01; // set for a variable pitch, as the bit always meant
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;

// A context over a printer (not owned; it must outlive the context). For output, the first
// drawing starts the job and DeleteDC ends it; an information context only measures.
HDC CreatePrinterDC(QPrinter* printer, bool forOutput);
// The printer's page layout, copies and collation, between pages or before the first; false
// for a context that is not over a printer.
BOOL ResetDC(HDC dc, const QPageLayout& layout, int copies, bool collate);
// The selected font measured on the context's device, in device pixels.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// The face the device really uses for the selected font, at most `count` - 1 characters and
// a null; the characters copied (without the null), 0 on failure.
int GetTextFaceW(HDC dc, int count, OLECHAR* face);

} // namespace uilib
