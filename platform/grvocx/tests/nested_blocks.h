// A DXF drawing whose blocks insert each other: `levels` blocks, each inserting the next
// `fanOut` times, the last holding one line; the drawing inserts the first block once. Its
// placements multiply to fanOut^levels, which nothing may walk one by one.
#pragma once

#include <string>

namespace grvocx::test
{

inline std::string nestedBlocksDxf(int levels, int fanOut)
{
    std::string dxf = "0\nSECTION\n2\nBLOCKS\n";
    for (int level = 0; level < levels; ++level) {
        dxf += "0\nBLOCK\n2\nN" + std::to_string(level) + "\n10\n0\n20\n0\n";
        if (level + 1 == levels) {
            dxf += "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
        } else {
            for (int i = 0; i < fanOut; ++i)
                dxf += "0\nINSERT\n2\nN" + std::to_string(level + 1) + "\n10\n" + std::to_string(i) +
                       "\n20\n0\n";
        }
        dxf += "0\nENDBLK\n";
    }
    dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nN0\n10\n10\n20\n10\n0\nENDSEC\n0\nEOF\n";
    return dxf;
}

} // namespace grvocx::test
