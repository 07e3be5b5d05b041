// While it lives, the heap grows in steps of some megabytes instead of a fraction of one. A
// layer's rows are read beside the threads that read the drawing's files and fault their pages
// in, and every step of the heap waits for the process's memory map until the call of each of
// them ends: tens of thousands of rows then wait a few times instead of a few hundred times.
// A step's memory is taken only as the allocations fill it. Guards may nest and overlap on
// several threads: the usual step comes back when the last one ends.
#pragma once

class LargeHeapSteps
{
  public:
    LargeHeapSteps();
    ~LargeHeapSteps();
    LargeHeapSteps(const LargeHeapSteps&) = delete;
    LargeHeapSteps& operator=(const LargeHeapSteps&) = delete;
};
