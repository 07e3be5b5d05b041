// Moving, turning and scaling an entity given by its id, through a drawing control's record
// interface (entity_records.h): the entity's records are read field by field as text, their
// coordinates transformed and written back.
//
// Which fields a record kind has: LINE two points (VX1/VY1, VX2/VY2); POINT and PICTURE a
// point; CIRCLE a centre and the radius RAD; ARC a centre, RAD and the start and end angles
// VX2/VY2; INSERT the insertion point, the rotation RAD and the scales VX2/VY2; TEXT the
// insertion point, the rotation RAD, the height VX2 and the width VY2 (scaled only when
// negative); a block's attribute text (KIND "ATTRIB", its DESCR is the attribute's tag) the
// position, the rotation RAD and the height VX2, so that it stays with its block. A polygon's
// vertex records (section "P", DESCR "VERTEX") have a point each; its "E" record has none.
//
// Points are moved, then turned, then scaled; each step only when it is switched on (a non-zero
// move, angle or factor). Every point of a transformed record is written back as "%lf" text
// (six decimals) even when no step applied; angles come out in 0 up to 360 degrees.
#pragma once

#include "grvnttgeo/entity_records.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace grvnttgeo
{

inline constexpr int32_t kIdDone = 0;
inline constexpr int32_t kIdNoControl = 3;

struct IdTransform {
    double Dx = 0, Dy = 0;                         // move
    double CenterX = 0, CenterY = 0, RadAngle = 0; // turn, radians counter-clockwise
    double BaseX = 0, BaseY = 0, Factor = 0;       // scale; 0 switches scaling off
};

// Transforms every record of the entity: its "E" records in key order, then its "P" vertex
// records. Trailing blanks of the id are ignored. 3 with a null control, else 0 (also for an
// id that matches no record). A failing control call throws and ends the transform there.
int32_t TransformNTTid(EntityRecords* control, std::string_view id, const IdTransform& t);

// The record under the control's cursor, transformed by its kind as above.
void TransformCurrentRecord(EntityRecords& control, const IdTransform& t);

// A field's text as a number, read in the C manner: leading blanks skipped, the longest number
// at the start taken, anything else (an empty or non-numeric text) 0. Locale-independent.
double FieldNumber(std::string_view text);
// A number as the transforms write it: fixed notation, six decimals ("%lf").
std::string FieldText(double value);

} // namespace grvnttgeo
