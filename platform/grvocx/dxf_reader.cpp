#include "grvocx/dxf.h"

#include "grvocx/error.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

namespace grvocx
{

namespace
{

struct Group {
    int code;
    std::string value;
    size_t line; // line of the code, for messages
};

using Entity = std::vector<Group>;

class Parser
{
  public:
    Parser(const std::string& text, std::string source) : source_(std::move(source)) { split(text); }

    DxfDrawing parse()
    {
        while (pos_ < groups_.size()) {
            const Group& g = groups_[pos_];
            if (g.code != 0)
                fail(g.line, "group code 0 expected");
            if (g.value == "EOF")
                break;
            if (g.value != "SECTION")
                fail(g.line, "SECTION expected, found \"" + g.value + "\"");
            ++pos_;
            if (pos_ >= groups_.size() || groups_[pos_].code != 2)
                fail(g.line, "section without a name");
            const std::string name = groups_[pos_++].value;
            if (name == "TABLES")
                tables();
            else if (name == "BLOCKS")
                blocks();
            else if (name == "ENTITIES")
                entities(drawing_.entities, "E", true);
            else
                skipSection();
        }
        return std::move(drawing_);
    }

  private:
    [[noreturn]] void fail(size_t line, const std::string& what) const
    {
        // What the file holds is echoed only as printable text.
        throw GrvocxError(source_ + ", line " + std::to_string(line) + ": " + printableText(what, 80));
    }

    void split(const std::string& text)
    {
        size_t at = 0, line = 1;
        auto next = [&](std::string_view& out) {
            if (at >= text.size())
                return false;
            size_t e = text.find('\n', at);
            if (e == std::string::npos)
                e = text.size();
            out = std::string_view(text).substr(at, e - at);
            if (!out.empty() && out.back() == '\r')
                out.remove_suffix(1);
            at = e + 1;
            return true;
        };
        std::string_view codeText, value;
        while (next(codeText)) {
            const size_t codeLine = line++;
            const std::string c = trim(codeText);
            if (c.empty() && at >= text.size())
                break;
            if (!next(value))
                fail(codeLine, "group code without a value");
            ++line;
            int code = 0;
            auto n = parseNumber(c);
            if (c.empty() || !n || *n != std::floor(*n) || *n < 0 || *n > 1071)
                fail(codeLine, "\"" + c + "\" is not a group code");
            code = static_cast<int>(*n);
            if (code == 999)
                continue; // comment
            std::string v(value);
            // Values of names and keywords carry no meaningful blanks; texts keep theirs.
            if (code == 0 || code == 2 || code == 8)
                v = trim(v);
            groups_.push_back({code, std::move(v), codeLine});
        }
    }

    void skipSection()
    {
        while (pos_ < groups_.size() && !(groups_[pos_].code == 0 && groups_[pos_].value == "ENDSEC"))
            ++pos_;
        if (pos_ >= groups_.size())
            fail(groups_.empty() ? 1 : groups_.back().line, "section without ENDSEC");
        ++pos_;
    }

    // The groups of the entity at pos_ (its 0 group first), pos_ moved past them.
    Entity takeEntity()
    {
        Entity e{groups_[pos_++]};
        while (pos_ < groups_.size() && groups_[pos_].code != 0)
            e.push_back(groups_[pos_++]);
        return e;
    }

    static const Group* find(const Entity& e, int code)
    {
        for (const auto& g : e)
            if (g.code == code)
                return &g;
        return nullptr;
    }

    double num(const Entity& e, int code, double fallback = 0) const
    {
        const Group* g = find(e, code);
        if (!g)
            return fallback;
        auto v = parseNumber(g->value);
        if (!v)
            fail(g->line, "\"" + g->value + "\" is not a number");
        return *v;
    }

    std::string str(const Entity& e, int code) const
    {
        const Group* g = find(e, code);
        return g ? g->value : std::string();
    }

    void tables()
    {
        while (pos_ < groups_.size()) {
            if (groups_[pos_].code == 0 && groups_[pos_].value == "ENDSEC") {
                ++pos_;
                return;
            }
            Entity e = takeEntity();
            if (e[0].value == "LAYER") {
                const std::string name = str(e, 2);
                if (!name.empty())
                    drawing_.layers.push_back({name, static_cast<int>(std::abs(num(e, 62, 7)))});
            }
        }
        fail(groups_.back().line, "TABLES section without ENDSEC");
    }

    void blocks()
    {
        while (pos_ < groups_.size()) {
            const Group& g = groups_[pos_];
            if (g.code == 0 && g.value == "ENDSEC") {
                ++pos_;
                return;
            }
            Entity head = takeEntity();
            if (head[0].value != "BLOCK")
                continue;
            BlockDef b;
            b.name = clip(trim(str(head, 2)), 32);
            if (b.name.empty())
                fail(head[0].line, "block without a name");
            b.base = {num(head, 10), num(head, 20)};
            Record r;
            r.section = "B";
            r.id = blockKey(b.name);
            r.kind = kind::Block;
            r.descr = kind::Block;
            r.vx1 = b.base.x;
            r.vy1 = b.base.y;
            r.block = b.name;
            b.records.push_back(r);
            entities(b.records, "B", false, r.id);
            drawing_.blocks.push_back(std::move(b));
        }
        fail(groups_.back().line, "BLOCKS section without ENDSEC");
    }

    // Reads entities up to ENDSEC (entity section) or ENDBLK (inside a block).
    void entities(std::vector<Record>& out, const std::string& section, bool untilEndsec,
                  const std::string& blockName = {})
    {
        const std::string end = untilEndsec ? "ENDSEC" : "ENDBLK";
        while (pos_ < groups_.size()) {
            const Group& g = groups_[pos_];
            if (g.code == 0 && g.value == end) {
                takeEntity();
                return;
            }
            if (g.code == 0 && (g.value == "ENDSEC" || g.value == "EOF"))
                fail(g.line, "unexpected " + g.value);
            Entity e = takeEntity();
            const std::string id = section == "B" ? blockName : std::to_string(++counter_);
            entity(e, out, section, id);
        }
        fail(groups_.empty() ? 1 : groups_.back().line, "missing " + end);
    }

    Record base(const Entity& e, const std::string& section, const std::string& id, const char* k) const
    {
        Record r;
        r.section = section;
        r.id = id;
        r.kind = k;
        r.descr = k;
        const std::string layer = str(e, 8);
        r.layer = layer.empty() ? "0" : layer.substr(0, 32);
        r.color = static_cast<int>(std::clamp(num(e, 62, kColorByLayer), -32768.0, 32767.0));
        return r;
    }

    static std::string clip(std::string s, size_t width)
    {
        if (s.size() > width)
            s.resize(width);
        return s;
    }

    void line(std::vector<Record>& out, const Record& proto, Point a, Point b)
    {
        Record r = proto;
        r.kind = r.descr = kind::Line;
        r.vx1 = a.x, r.vy1 = a.y, r.vx2 = b.x, r.vy2 = b.y;
        out.push_back(std::move(r));
    }

    void polyline(std::vector<Record>& out, const Record& proto, const std::vector<Point>& pts, bool closed)
    {
        for (size_t i = 1; i < pts.size(); ++i)
            line(out, proto, pts[i - 1], pts[i]);
        if (closed && pts.size() > 2)
            line(out, proto, pts.back(), pts.front());
    }

    void text(std::vector<Record>& out, const Entity& e, Record r, std::string value)
    {
        r.vx1 = num(e, 10), r.vy1 = num(e, 20);
        r.vx2 = num(e, 40, 1);
        r.vy2 = num(e, 41, 1);
        r.rad = num(e, 50);
        r.text = clip(std::move(value), 120);
        out.push_back(std::move(r));
    }

    void entity(const Entity& e, std::vector<Record>& out, const std::string& section, const std::string& id)
    {
        const std::string& type = e[0].value;
        if (type == "LINE") {
            line(out, base(e, section, id, kind::Line), {num(e, 10), num(e, 20)}, {num(e, 11), num(e, 21)});
        } else if (type == "CIRCLE" || type == "ARC") {
            Record r = base(e, section, id, type == "ARC" ? kind::Arc : kind::Circle);
            r.vx1 = num(e, 10), r.vy1 = num(e, 20), r.rad = num(e, 40);
            if (type == "ARC")
                r.vx2 = num(e, 50), r.vy2 = num(e, 51);
            out.push_back(std::move(r));
        } else if (type == "POINT") {
            Record r = base(e, section, id, kind::Point);
            r.vx1 = num(e, 10), r.vy1 = num(e, 20);
            out.push_back(std::move(r));
        } else if (type == "SOLID") {
            Record r = base(e, section, id, kind::Solid);
            r.vx1 = num(e, 10), r.vy1 = num(e, 20), r.vx2 = num(e, 11), r.vy2 = num(e, 21);
            r.text = formatNumber(num(e, 12)) + " " + formatNumber(num(e, 22)) + " " +
                     formatNumber(num(e, 13)) + " " + formatNumber(num(e, 23));
            out.push_back(std::move(r));
        } else if (type == "LWPOLYLINE") {
            std::vector<Point> pts;
            for (const auto& g : e) {
                auto v = [&] {
                    auto n = parseNumber(g.value);
                    if (!n)
                        fail(g.line, "\"" + g.value + "\" is not a number");
                    return *n;
                };
                if (g.code == 10)
                    pts.push_back({v(), 0});
                else if (g.code == 20 && !pts.empty())
                    pts.back().y = v();
            }
            polyline(out, base(e, section, id, kind::Line), pts, (static_cast<int>(num(e, 70)) & 1) != 0);
        } else if (type == "POLYLINE") {
            const Record proto = base(e, section, id, kind::Line);
            const bool closed = (static_cast<int>(num(e, 70)) & 1) != 0;
            std::vector<Point> pts;
            while (pos_ < groups_.size() && groups_[pos_].code == 0 && groups_[pos_].value == "VERTEX") {
                Entity v = takeEntity();
                pts.push_back({num(v, 10), num(v, 20)});
            }
            if (pos_ < groups_.size() && groups_[pos_].value == "SEQEND")
                takeEntity();
            polyline(out, proto, pts, closed);
        } else if (type == "TEXT") {
            Record r = base(e, section, id, kind::Text);
            static const char* h[] = {"L", "C", "R", "L", "C", "L"};
            static const char* v[] = {"", "D", "M", "U"};
            const int hj = std::clamp(static_cast<int>(num(e, 72)), 0, 5);
            const int vj = std::clamp(static_cast<int>(num(e, 73)), 0, 3);
            r.just = std::string(h[hj]) + v[vj];
            text(out, e, r, str(e, 1));
            if (hj != 0 || vj != 0) { // aligned texts sit on their second point
                out.back().vx1 = num(e, 11, out.back().vx1);
                out.back().vy1 = num(e, 21, out.back().vy1);
            }
        } else if (type == "MTEXT") {
            std::string value;
            for (const auto& g : e)
                if (g.code == 3)
                    value += g.value;
            value += str(e, 1);
            Record r = base(e, section, id, kind::Text);
            r.just = "LU";
            text(out, e, r, std::move(value));
        } else if (type == "ATTDEF") {
            Record r = base(e, section, id, kind::Attdef);
            r.descr = clip(trim(str(e, 2)), 20);
            text(out, e, r, str(e, 1));
        } else if (type == "INSERT") {
            Record r = base(e, section, id, kind::Insert);
            r.block = clip(trim(str(e, 2)), 32);
            if (r.block.empty())
                fail(e[0].line, "INSERT without a block name");
            r.vx1 = num(e, 10), r.vy1 = num(e, 20);
            r.vx2 = num(e, 41, 1), r.vy2 = num(e, 42, 1);
            r.rad = num(e, 50);
            out.push_back(std::move(r));
            if (static_cast<int>(num(e, 66)) == 1) {
                while (pos_ < groups_.size() && groups_[pos_].code == 0 && groups_[pos_].value == "ATTRIB") {
                    Entity a = takeEntity();
                    Record ar = base(a, section, id, kind::Attrib);
                    ar.descr = clip(trim(str(a, 2)), 20);
                    text(out, a, ar, str(a, 1));
                }
                if (pos_ < groups_.size() && groups_[pos_].value == "SEQEND")
                    takeEntity();
            }
        } else if (section == "E") {
            --counter_; // an entity of a kind the engine does not keep takes no id
        }
    }

    std::string source_;
    std::vector<Group> groups_;
    size_t pos_ = 0;
    long counter_ = 0;
    DxfDrawing drawing_;
};

} // namespace

std::string blockKey(const std::string& name)
{
    if (name.size() <= 20)
        return name;
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    char buf[24];
    std::snprintf(buf, sizeof buf, "~%016llx", static_cast<unsigned long long>(h));
    return buf;
}

DxfDrawing readDxfText(const std::string& withMark, const std::string& sourceName)
{
    // A text editor may have put a UTF-8 byte-order mark before the first group code.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const std::string text =
        withMark.rfind(kByteOrderMark, 0) == 0 ? withMark.substr(kByteOrderMark.size()) : withMark;
    if (text.rfind("AC10", 0) == 0 || text.rfind("AC1.", 0) == 0 || text.rfind("MC0.0", 0) == 0)
        throw GrvocxError(sourceName + " is a DWG drawing: DWG files are not supported, save it as DXF");
    if (text.rfind("AutoCAD Binary DXF", 0) == 0)
        throw GrvocxError(sourceName + " is a binary DXF: only text DXF files are supported");
    return Parser(text, sourceName).parse();
}

DxfDrawing readDxfFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw GrvocxError("drawing " + path.string() + " cannot be opened");
    const std::string text(std::istreambuf_iterator<char>(in), {});
    auto ext = upper(path.extension().string());
    if (ext == ".DWG")
        throw GrvocxError(path.string() + " is a DWG drawing: DWG files are not supported, save it as DXF");
    return readDxfText(text, path.string());
}

} // namespace grvocx
