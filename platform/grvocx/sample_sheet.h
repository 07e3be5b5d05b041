// A plan sheet built the way the program builds one, at any size: for the command-line tool,
// the benchmarks and the tests. Units are "TI" blocks on a 2.5-unit grid with their DIP text
// set and an "Interfaccia" accessory under the same id; network lines join neighbouring units;
// rooms are closed polygons with their area measured; labels are texts.
#pragma once

#include "grvocx/grvocx.h"

#include <string>

namespace grvocx
{

struct SampleSize {
    int units = 4;
    int lines = 3;
    int rooms = 1;
    int texts = 2;
};

// The drawing layers of a plan sheet and the suffix of each one's file.
namespace plan_layer
{
constexpr int Blocks = 20;
constexpr int Labels = 4;
constexpr int Rooms = 5;
constexpr int CBus = 18;
} // namespace plan_layer

// Creates the file set base + "_Blocchi", "_Etichette", "_Loc", "_CBas" and fills it.
void buildSampleSheet(Grvocx& engine, const std::string& base, const std::string& blockLibrary,
                      const SampleSize& size);
// Binds the four files of a sample sheet to their layers.
void bindSampleSheet(Grvocx& engine, const std::string& base);
// The pens of the sheet's layers and the white paper, as the plan opens a sheet with them.
void usePlanPens(Grvocx& engine);

} // namespace grvocx
