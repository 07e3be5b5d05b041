// The printed bill of materials of a layer, as the plan window's Print command runs it once
// it has checked the layer's networks and saved the layer: the bill of materials rewrites
// the report tables, then the report window shows the report modally.
#pragma once

#include <QString>

// Builds the bill of materials of layer `codLayer` of project `codProgetto` in the screen
// language and shows the report window. When the bill of materials cannot be built the user
// is told (message "BOM01"; the reason goes to the log), the report tables keep the previous report
// and no window opens; when the report window cannot load, message "BOM02". True when the
// report window was shown.
bool StampaDistinta(const QString& codProgetto, const QString& codLayer);
