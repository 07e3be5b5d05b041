/*
 * These C-linkage wrappers pass the record pointer and the numbers unchanged to the grvnttgeo
 * transforms and return their result code, so the exported names stay unmangled for callers that
 * load the library.
 */
#include "grvnttgeo/exports.h"

#include "grvnttgeo/record_transforms.h"

extern "C" int32_t ScaleNTT(grvocx::NttRecord* Ntt, double BaseX, double BaseY, double Factor)
{
    return grvnttgeo::ScaleNTT(Ntt, BaseX, BaseY, Factor);
}

extern "C" int32_t MoveNTT(grvocx::NttRecord* Ntt, double Dx, double Dy)
{
    return grvnttgeo::MoveNTT(Ntt, Dx, Dy);
}

extern "C" int32_t RotateNTT(grvocx::NttRecord* Ntt, double CenterX, double CenterY, double RadAngle)
{
    return grvnttgeo::RotateNTT(Ntt, CenterX, CenterY, RadAngle);
}
