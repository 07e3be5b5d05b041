// Events that the split control fires to its host, synchronously, around each point input.
#pragma once

#include <string>

namespace gravikaux
{

class MolvexEvents
{
  public:
    virtual ~MolvexEvents() = default;
    virtual void EnableAll(bool enabled) {}
    virtual void SetStatusText(const std::string& value) {}
    virtual void DragStart(double x, double y) {}
    virtual void DragEnd() {}
};

} // namespace gravikaux
