// A spreadsheet program that records every call made to its objects by dispatch identifier,
// as "Object.kind id(arguments)", and answers with further recording objects.
#pragma once

#include "com/interfaces.h"
#include "com/ptr.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct SpreadsheetScript {
    std::vector<std::string> calls;
    // Sheet names the workbook already has.
    std::set<std::string> sheets;
    // A call (as recorded) and the code it fails with, reported as an exception.
    std::map<std::string, HRESULT> failures;
    // Getters that answer with no object.
    std::set<std::string> nothing;
};

// The application object of the script.
CComPtr<IDispatch> MakeRecordingObject(SpreadsheetScript& script, std::string name);

// A factory of recording applications; register it for a class id.
IClassFactory* MakeRecordingFactory(SpreadsheetScript& script);
