// Moving, turning and scaling an entity given as a chain of engine records (NttRecord).
//
// Each function walks the chain from the given record through its next records and transforms
// every record by its type. Results:
//   kNttDone     every record of the chain was transformed;
//   kNttNoRecord the record pointer is null (nothing changed);
//   kNttBadType  a record of a type other than 1 to 9 was met, or a record whose geometry does
//                not match its type: the records before it stay transformed, it and the rest
//                are left as they were.
// Angles of records are degrees and come out in 0 up to 360; radii, scales and text heights are
// multiplied even by a negative or zero factor; a text's width only when it is negative (an
// absolute width; a positive one is a character width that follows the height).
#pragma once

#include <grvocx/ntt_record.h>

#include <cstdint>

namespace grvnttgeo
{

inline constexpr int32_t kNttDone = 0;
inline constexpr int32_t kNttNoRecord = 1;
inline constexpr int32_t kNttBadType = 2;

int32_t ScaleNTT(grvocx::NttRecord* Ntt, double BaseX, double BaseY, double Factor);
int32_t MoveNTT(grvocx::NttRecord* Ntt, double Dx, double Dy);
// RadAngle in radians, counter-clockwise.
int32_t RotateNTT(grvocx::NttRecord* Ntt, double CenterX, double CenterY, double RadAngle);

} // namespace grvnttgeo
