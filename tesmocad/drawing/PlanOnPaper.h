// What goes on paper is the plan as stored, whatever view the screen is in: the network view
// greys every plan layer, and the grid is a guide drawn over the window last shown. While a
// PlanOnPaper lives, the engine's plan layers draw with the plan's own pens and its guide
// layers are hidden; the screen's view comes back when it ends, however the output ends.
#pragma once

#include "grvocx/drawing_layer.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace grvocx
{
class Grvocx;
}

// Gives the plan layers that are bound the plan's own pens (named layer "0").
void applyPlanPens(grvocx::Grvocx& engine);

class PlanOnPaper
{
  public:
    explicit PlanOnPaper(grvocx::Grvocx& engine);
    ~PlanOnPaper();
    PlanOnPaper(const PlanOnPaper&) = delete;
    PlanOnPaper& operator=(const PlanOnPaper&) = delete;

  private:
    grvocx::Grvocx& engine_;
    int current_;
    std::vector<std::pair<int, std::map<std::string, grvocx::Pen>>> pens_;
    std::vector<std::string> hiddenGuides_;
};
