// The benchmarks' plan sheet of 10,000 entities (2,000 units, 4,000 network lines, 500 rooms,
// 3,500 labels), built once per run in a temporary folder and opened with the plan's pens.
#pragma once

#include "grvocx/sample_sheet.h"

#include <filesystem>
#include <random>
#include <string>

namespace bench
{

inline const grvocx::SampleSize kSheet{2000, 4000, 500, 3500};
inline const int kLayers[] = {grvocx::plan_layer::Labels, grvocx::plan_layer::Blocks,
                              grvocx::plan_layer::Rooms, grvocx::plan_layer::CBus};

using grvocx::usePlanPens; // the pens and the white paper the plan opens its sheet with

class Sheet
{
  public:
    static Sheet& get()
    {
        static Sheet sheet;
        return sheet;
    }
    grvocx::Grvocx engine;

  private:
    Sheet()
        : dir_(std::filesystem::temp_directory_path() /
               ("grvview-bench-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(dir_);
        buildSampleSheet(engine, (dir_ / "L0000001").string(), GRVOCX_BLOCK_LIBRARY, kSheet);
        usePlanPens(engine);
    }
    ~Sheet()
    {
        engine.NewDrawing();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

} // namespace bench
