// The entity transform server: the record-chain transforms (record_transforms.h) and the
// transforms of an entity by id through a drawing control's records (id_transforms.h) as the
// members of one object without state of its own. Its automation identity (class, ProgID,
// dispatch interface) wraps this class member for member; results are returned, never thrown,
// except that a failing control call in the by-id members throws the control's error.
#pragma once

#include "grvnttgeo/entity_records.h"
#include "grvnttgeo/id_transforms.h"
#include "grvnttgeo/record_transforms.h"

#include <cstdint>
#include <string>

namespace grvocx
{
class Grvocx;
}

namespace grvnttgeo
{

class grvNttGeo
{
  public:
    // 0 done, 1 null record, 2 a record type the transforms do not handle.
    int32_t ScaleNTT(grvocx::NttRecord* Ntt, double BaseX, double BaseY, double Factor);
    int32_t MoveNTT(grvocx::NttRecord* Ntt, double Dx, double Dy);
    int32_t RotateNTT(grvocx::NttRecord* Ntt, double CenterX, double CenterY, double RadAngle);

    // 0 done (also when no record has the id), 3 when the control is null. Each switches the
    // other two transforms off.
    int32_t MoveNTTid(EntityRecords* aGrvocx, const std::string& NttId, double Dx, double Dy);
    int32_t RotateNTTid(EntityRecords* aGrvocx, const std::string& NttId, double CenterX, double CenterY,
                        double RadAngle);
    int32_t ScaleNTTid(EntityRecords* aGrvocx, const std::string& NttId, double BaseX, double BaseY,
                       double Factor);

    // The same on the current layer of one of our engines.
    int32_t MoveNTTid(grvocx::Grvocx* aGrvocx, const std::string& NttId, double Dx, double Dy);
    int32_t RotateNTTid(grvocx::Grvocx* aGrvocx, const std::string& NttId, double CenterX, double CenterY,
                        double RadAngle);
    int32_t ScaleNTTid(grvocx::Grvocx* aGrvocx, const std::string& NttId, double BaseX, double BaseY,
                       double Factor);
};

} // namespace grvnttgeo
