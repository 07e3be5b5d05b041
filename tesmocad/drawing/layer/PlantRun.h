// What the automatic plant creation needs from the windows around it: the super-master and
// unit dialogs, the network-check report, and a progress bar. The plant wizard road hands the
// real windows; tests and benchmarks hand scripted ones.
#pragma once

class clsBuffer;
class clsLayer;

class PlantDialogs
{
  public:
    virtual ~PlantDialogs() = default;
    // Let the user fill the buffer with a super master, or with the data of the next unit(s).
    // True when the user confirmed; false when the dialog was cancelled (the buffer then holds
    // nothing the user chose).
    virtual bool superMaster(clsBuffer& buffer) = 0;
    virtual bool unit(clsBuffer& buffer) = 0;
    // Shows the report of the network check the layer has just run.
    virtual void report(const clsLayer& layer) = 0;
};

class ProgressBar
{
  public:
    virtual ~ProgressBar() = default;
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setValue(int value) = 0;
};
