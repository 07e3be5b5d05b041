// A report run against its data and cut into pages, ready to paint on any device.
#pragma once

#include "report/data.h"
#include "report/report.h"

#include <QSizeF>

#include <memory>
#include <vector>

class QPainter;

namespace report
{

class Document
{
  public:
    // Reads the data of the report and of its subreports (dao::Error when a table cannot be
    // read) and lays the sections out page by page. The report must outlive the document.
    explicit Document(const Report& report);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const Report& GetReport() const { return report_; }
    int PageCount() const { return int(pages_.size()); }
    QSizeF PageSizeMm() const { return report_.PageSizeMm(); }

    // Paints page `page` (from 0) with its top-left corner at the painter's origin, at
    // `pxPerMm` device pixels per millimetre. Fonts are sized in points, so the device's
    // logical resolution must be pxPerMm * 25.4 dots per inch.
    void PaintPage(QPainter& painter, int page, double pxPerMm) const;

  private:
    // One section placed on a page: which report and data it belongs to, and the row.
    struct Placed {
        const Report* report;
        const DataSet* data;
        const Section* section;
        int row;
        double top; // millimetres from the top of the page
    };
    using Page = std::vector<Placed>;
    class Flow;

    void paintSection(QPainter& painter, const Placed& placed, int page, double pxPerMm) const;

    const Report& report_;
    std::vector<std::unique_ptr<DataSet>> data_; // the report's first, then each subreport's
    std::vector<Page> pages_;
};

} // namespace report
