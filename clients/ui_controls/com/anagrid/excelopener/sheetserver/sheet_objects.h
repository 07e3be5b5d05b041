// The spreadsheet server's object model as its clients reach it by dispatch identifier:
// the application, its workbook collection, a workbook, its sheet collection, a worksheet
// and a range of cells or columns.
#pragma once

#include "com/guid.h"
#include "com/interfaces.h"

namespace sheets
{
// The application object, the class the ProgID "Excel.Application" names here.
inline constexpr CLSID CLSID_SheetApplication = com::Guid("{3F6C1A20-9B4E-4F7D-8C25-6A1E0B9D7C31}");

HRESULT CreateApplication(IUnknown* outer, REFIID iid, void** object);
} // namespace sheets
