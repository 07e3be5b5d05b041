// implementation follows
#include "drawing/clsGRAVIK.h"
clsGRAVIK::clsGRAVIK() = default;
clsGRAVIK::~clsGRAVIK() = default;
