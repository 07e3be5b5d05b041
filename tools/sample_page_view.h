// csview's document: one page of the printer's paper with its margins and a few lines of
// text in fonts of a font cache realised on that printer, shown in the zoom view.
#pragma once

#include "cs/docview/cs_scroll_view.h"
#include "cs/printing/font_cache.h"
#include "cs/printing/printer.h"

#include <memory>

class SamplePageView : public CSScrollView
{
  public:
    // The page takes its size, margins and fonts from `printer` (owned).
    explicit SamplePageView(std::unique_ptr<Printer> printer, QWidget* parent = nullptr);
    void SetPrinter(std::unique_ptr<Printer> printer);
    Printer& PagePrinter() { return *fonts_.printer; }

  protected:
    void OnDraw(HDC dc, CSPort& port) override;
    std::optional<QImage> PanningSnapshot() override;

  private:
    void layOut();

    FontManager fonts_;
    LONG margins_[4] = {0, 0, 0, 0};
};
