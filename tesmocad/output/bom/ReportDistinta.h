// The layout of the printed bill of materials, in Italian and English by the language the
// bill of materials wrote: page header with the logo and title, the project and layer block,
// the priced list of products with its total, the cable subreport, and the page footer with
// the footer lines and "page n / m".
//
// Its tables carry the names of the databases they were laid out against; the report window
// points them at the application's own databases before the report runs. The project and
// the layer are the report parameters "codProgetto" and "codLayer".
#pragma once

#include <QImage>

#include <memory>

namespace report
{
class Report;
}

std::unique_ptr<report::Report> CreaReportDistinta();

// The logo bitmap of the page header.
QImage LogoReport();
