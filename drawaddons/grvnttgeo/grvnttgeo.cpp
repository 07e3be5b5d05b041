/*
 * Implements grvNttGeo by forwarding. The record members call the record_transforms functions
 * directly. Each by-id member builds an IdTransform with only one transform's fields set and hands
 * it to TransformNTTid. Because the transform code skips a zero shift, a zero angle and a zero
 * factor, the fields left unset keep the other two transforms off. The Grvocx* overloads wrap the
 * engine in a GrvocxRecords that lives on the stack for the call.
 */
#include "grvnttgeo/grvnttgeo.h"

#include <grvocx/grvocx.h>

namespace grvnttgeo
{

namespace
{

// Only the shift is set. For example, move(5,-2) shifts by (5,-2) and leaves the angle and the
// factor unset.
IdTransform move(double dx, double dy)
{
    IdTransform t;
    t.Dx = dx, t.Dy = dy;
    return t;
}

IdTransform rotate(double cx, double cy, double rad)
{
    IdTransform t;
    t.CenterX = cx, t.CenterY = cy, t.RadAngle = rad;
    return t;
}

// A factor of 0 does not collapse the entity onto the base point: the transform code skips scaling
// when Factor is 0.
IdTransform scale(double bx, double by, double factor)
{
    IdTransform t;
    t.BaseX = bx, t.BaseY = by, t.Factor = factor;
    return t;
}

// A null engine is passed on as a null control, which gives kIdNoControl (3). Otherwise the
// records wrapper lasts only for this one call.
int32_t onEngine(grvocx::Grvocx* engine, const std::string& id, const IdTransform& t)
{
    if (!engine)
        return TransformNTTid(nullptr, id, t);
    GrvocxRecords records(*engine);
    return TransformNTTid(&records, id, t);
}

} // namespace

int32_t grvNttGeo::ScaleNTT(grvocx::NttRecord* Ntt, double BaseX, double BaseY, double Factor)
{
    return grvnttgeo::ScaleNTT(Ntt, BaseX, BaseY, Factor);
}

int32_t grvNttGeo::MoveNTT(grvocx::NttRecord* Ntt, double Dx, double Dy)
{
    return grvnttgeo::MoveNTT(Ntt, Dx, Dy);
}

int32_t grvNttGeo::RotateNTT(grvocx::NttRecord* Ntt, double CenterX, double CenterY, double RadAngle)
{
    return grvnttgeo::RotateNTT(Ntt, CenterX, CenterY, RadAngle);
}

int32_t grvNttGeo::MoveNTTid(EntityRecords* aGrvocx, const std::string& NttId, double Dx, double Dy)
{
    return TransformNTTid(aGrvocx, NttId, move(Dx, Dy));
}

int32_t grvNttGeo::RotateNTTid(EntityRecords* aGrvocx, const std::string& NttId, double CenterX,
                               double CenterY, double RadAngle)
{
    return TransformNTTid(aGrvocx, NttId, rotate(CenterX, CenterY, RadAngle));
}

int32_t grvNttGeo::ScaleNTTid(EntityRecords* aGrvocx, const std::string& NttId, double BaseX, double BaseY,
                              double Factor)
{
    return TransformNTTid(aGrvocx, NttId, scale(BaseX, BaseY, Factor));
}

int32_t grvNttGeo::MoveNTTid(grvocx::Grvocx* aGrvocx, const std::string& NttId, double Dx, double Dy)
{
    return onEngine(aGrvocx, NttId, move(Dx, Dy));
}

int32_t grvNttGeo::RotateNTTid(grvocx::Grvocx* aGrvocx, const std::string& NttId, double CenterX,
                               double CenterY, double RadAngle)
{
    return onEngine(aGrvocx, NttId, rotate(CenterX, CenterY, RadAngle));
}

int32_t grvNttGeo::ScaleNTTid(grvocx::Grvocx* aGrvocx, const std::string& NttId, double BaseX, double BaseY,
                              double Factor)
{
    return onEngine(aGrvocx, NttId, scale(BaseX, BaseY, Factor));
}

} // namespace grvnttgeo
