/*
 * Moves, turns and scales a chain of engine records. Each public function builds one Transform and
 * hands it to walk, which follows the chain through next and calls apply on each record. apply
 * picks, by the record's type, the parts that type carries (points, radius, angles, text size,
 * insert scales) and passes each one to the Transform. The Transform subclasses override only the
 * parts they change. walk stops at the first record apply rejects, so the records before it stay
 * transformed.
 */
#include "grvnttgeo/record_transforms.h"

#include "grvnttgeo/transform_math.h"

#include <variant>

namespace grvnttgeo
{

using namespace grvocx;

namespace
{

// What a transform does to each part of a record; the record walk below decides which parts a
// record has. The defaults leave a part alone.
struct Transform {
    virtual ~Transform() = default;
    virtual void point(NttVertex& v) const = 0;
    // Each default does nothing, so a transform overrides only the parts it changes; point has no
    // default, so every transform must define it.
    virtual void radius(double&) const {}
    virtual void angle(double&) const {}
    virtual void textSize(NttText&) const {}
    virtual void scales(NttInsert&) const {}
};

struct Move final : Transform {
    double dx, dy;
    Move(double dx, double dy) : dx(dx), dy(dy) {}
    void point(NttVertex& v) const override
    {
        // The point functions work on PlanePoint, so the vertex is copied in and the result copied
        // back.
        const PlanePoint p = MovePoint({v.x, v.y}, dx, dy);
        v = {p.x, p.y};
    }
};

struct Rotate final : Transform {
    double cx, cy, rad;
    Rotate(double cx, double cy, double rad) : cx(cx), cy(cy), rad(rad) {}
    void point(NttVertex& v) const override
    {
        const PlanePoint p = RotatePoint({v.x, v.y}, cx, cy, rad);
        v = {p.x, p.y};
    }
    // Record angles are degrees while rad is radians; the turn is converted and the sum wrapped,
    // e.g. 300 plus a quarter turn gives 390, which wraps to 30.
    void angle(double& degrees) const override { degrees = NormalizeDegrees(degrees + RadToDeg(rad)); }
};

struct Scale final : Transform {
    double bx, by, f;
    Scale(double bx, double by, double f) : bx(bx), by(by), f(f) {}
    void point(NttVertex& v) const override
    {
        const PlanePoint p = ScalePoint({v.x, v.y}, bx, by, f);
        v = {p.x, p.y};
    }
    // Multiplied as it stands: a factor of -2 turns radius 3 into -6, and 0 gives 0.
    void radius(double& r) const override { r *= f; }
    void textSize(NttText& t) const override
    {
        t.height *= f;
        // A positive width follows the height and is left alone, e.g. 0.8 stays 0.8 at factor 2; a
        // negative width such as -3 becomes -6.
        if (t.width < 0)
            t.width *= f;
    }
    void scales(NttInsert& i) const override
    {
        // Only the scales change: the rotation stays because Scale does not override angle.
        i.scaleX *= f;
        i.scaleY *= f;
    }
};

// Transforms one record; false when its geometry is not the one its type names (nothing is
// changed then).
bool apply(NttRecord& r, const Transform& t)
{
    NttGeometry& g = r.geometry;
    // Types kNttPoint and kNttPoint2 both carry an NttPoint geometry and are handled alike.
    switch (r.type()) {
    case kNttPoint:
    case kNttPoint2:
        // get_if gives null when the variant holds another alternative (or monostate); returning
        // false then leaves the record unchanged.
        if (auto* p = std::get_if<NttPoint>(&g)) {
            t.point(p->at);
            return true;
        }
        return false;
    case kNttLine:
        if (auto* l = std::get_if<NttLine>(&g)) {
            t.point(l->start);
            t.point(l->end);
            return true;
        }
        return false;
    case kNttCircle:
        if (auto* c = std::get_if<NttCircle>(&g)) {
            t.point(c->centre);
            t.radius(c->radius);
            return true;
        }
        return false;
    case kNttArc:
        if (auto* a = std::get_if<NttArc>(&g)) {
            t.point(a->centre);
            t.radius(a->radius);
            t.angle(a->startAngle);
            t.angle(a->endAngle);
            return true;
        }
        return false;
    case kNttPolyline:
        if (auto* p = std::get_if<NttPolyline>(&g)) {
            for (auto& v : p->vertices)
                t.point(v);
            return true;
        }
        return false;
    case kNttPolygon:
        if (auto* p = std::get_if<NttPolygon>(&g)) {
            // Only the vertices are transformed; the polygon's contour table is not touched.
            for (auto& v : p->vertices)
                t.point(v);
            return true;
        }
        return false;
    case kNttText:
        if (auto* x = std::get_if<NttText>(&g)) {
            t.point(x->insertion);
            t.angle(x->rotation);
            t.textSize(*x);
            return true;
        }
        return false;
    case kNttInsert:
        if (auto* i = std::get_if<NttInsert>(&g)) {
            t.point(i->insertion);
            t.angle(i->rotation);
            t.scales(*i);
            return true;
        }
        return false;
    default:
        // Any type not listed, e.g. 0 or 12, is rejected and makes walk report kNttBadType.
        return false;
    }
}

int32_t walk(NttRecord* ntt, const Transform& t)
{
    // A null start is reported before anything is touched.
    if (!ntt)
        return kNttNoRecord;
    // The chain ends at the first record whose next is empty.
    for (NttRecord* r = ntt; r; r = r->next.get())
        if (!apply(*r, t))
            return kNttBadType;
    return kNttDone;
}

} // namespace

int32_t ScaleNTT(NttRecord* Ntt, double BaseX, double BaseY, double Factor)
{
    // The temporary Scale lives until walk returns, so passing it by const reference is enough.
    return walk(Ntt, Scale(BaseX, BaseY, Factor));
}

int32_t MoveNTT(NttRecord* Ntt, double Dx, double Dy)
{
    return walk(Ntt, Move(Dx, Dy));
}

int32_t RotateNTT(NttRecord* Ntt, double CenterX, double CenterY, double RadAngle)
{
    return walk(Ntt, Rotate(CenterX, CenterY, RadAngle));
}

} // namespace grvnttgeo
