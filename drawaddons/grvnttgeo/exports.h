// The transform functions as the library exports them by name, for callers that load the
// library rather than link it: the entity's record chain first, result 0 done, 1 no record,
// 2 a record of a type the transforms do not handle (record_transforms.h).
#pragma once

#include <grvocx/ntt_record.h>

#include <cstdint>

extern "C" {
int32_t ScaleNTT(grvocx::NttRecord* Ntt, double BaseX, double BaseY, double Factor);
int32_t MoveNTT(grvocx::NttRecord* Ntt, double Dx, double Dy);
int32_t RotateNTT(grvocx::NttRecord* Ntt, double CenterX, double CenterY, double RadAngle);
}
