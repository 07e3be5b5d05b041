// grvtool: look into the drawing engine's files from a shell.
//
//   grvtool dump <layer file base>             every record in key order, tab-separated
//   grvtool sheet <base> <Blocchi.dxf> [units lines rooms texts]
//                                              a plan sheet as the program builds it
//   grvtool import <in.dxf> <base>             a DXF drawing into a new layer file set
//                                              (its blocks kept in the same files)
//   grvtool export <out.dxf> <base>...         the layer files as one DXF R12 drawing
//                                              (blocks come from the files themselves)
//
// import then export is a round trip: entities, blocks and polylines come back as they were.
#include "grvocx/grvocx.h"
#include "grvocx/layer_file.h"
#include "grvocx/sample_sheet.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

using namespace grvocx;

namespace
{

int usage()
{
    std::cerr << "usage: grvtool dump <base>\n"
                 "       grvtool sheet <base> <Blocchi.dxf> [units lines rooms texts]\n"
                 "       grvtool import <in.dxf> <base>\n"
                 "       grvtool export <out.dxf> <base>...\n";
    return 2;
}

int dump(const std::string& base)
{
    const LayerFileContent content = readLayerFile(base);
    std::cout << "#";
    for (const auto& f : fieldSpecs())
        std::cout << '\t' << f.name;
    std::cout << '\n';
    for (uint32_t n : indexOrder(content.records)) {
        const Record& r = content.records[n];
        std::cout << n + 1 << (r.deleted ? "*" : "");
        for (int f = 0; f < kFieldCount; ++f)
            std::cout << '\t' << r.get(static_cast<Field>(f));
        std::cout << '\n';
    }
    if (content.indexWasRebuilt)
        std::cerr << "note: the index was missing or stale and has been rebuilt\n";
    return 0;
}

// A count given on the command line: digits only, 0 to `most`.
int count(const std::string& text, const char* what, int most)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > most)
        throw GrvocxError(std::string("the number of ") + what + " must be a whole number from 0 to " +
                          std::to_string(most) + ", not \"" + printableText(text, 40) + "\"");
    return value;
}

int import(const std::string& dxf, const std::string& base)
{
    // A layer file set is never overwritten by an import: it may hold a plan. The table and its
    // index are one output, so either of them (whatever it is: a file, a link, a pipe) refuses it.
    for (const std::filesystem::path& part : {tablePath(base), indexPath(base)}) {
        std::error_code ec;
        const auto type = std::filesystem::symlink_status(part, ec).type();
        if (type == std::filesystem::file_type::not_found)
            continue;
        if (ec)
            throw GrvocxError("cannot tell whether layer file " + part.string() + " exists: " + ec.message());
        throw GrvocxError("layer file " + part.string() + " exists already; choose another name");
    }
    Grvocx engine;
    engine.SetCurrentLayer(1);
    engine.CreateLayerFile(base, 50);
    try { // a drawing that cannot be read leaves no layer file behind
        engine.LoadDrawing(dxf);
        engine.Flush();
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(tablePath(base), ec);
        std::filesystem::remove(indexPath(base), ec);
        throw;
    }
    return 0;
}

// The same file, whether both exist (links too) or only by their names.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec) && !ec;
}

// A layer table or index by its name, or by the name of the file a link leads to: the engine
// names them so whatever layer they belong to.
bool layerFileName(const std::filesystem::path& path)
{
    auto named = [](const std::filesystem::path& p) {
        std::string extension = p.extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return extension == tablePath("x").extension().string() ||
               extension == indexPath("x").extension().string();
    };
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
    return named(path) || (!ec && named(target));
}

int exportDxf(const std::string& dxf, char** bases, int count)
{
    // Nor over any other layer's table or index (another table of the same sheet, another
    // layer's files): DXF text there would lose a plan.
    if (layerFileName(dxf))
        throw GrvocxError("the output " + printableText(dxf, 200) +
                          " would be a layer table or index; choose a name ending in .dxf");
    // The drawing is written over nothing it is read from: a layer's table or index would
    // be lost to DXF text.
    for (int i = 0; i < count; ++i)
        for (const std::filesystem::path& input : {tablePath(bases[i]), indexPath(bases[i])})
            if (sameFile(dxf, input))
                throw GrvocxError("the output " + printableText(dxf, 200) + " is a file of the layer " +
                                  printableText(bases[i], 200) + "; choose another name");
    Grvocx engine;
    for (int i = 0; i < count; ++i) {
        engine.SetCurrentLayer(i + 1);
        engine.AttachLayerFile(bases[i], "L" + std::to_string(i + 1));
    }
    engine.ExportDxf(dxf);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    try {
        if (command == "dump")
            return dump(argv[2]);
        if (command == "sheet" && argc >= 4) {
            SampleSize size;
            int* fields[] = {&size.units, &size.lines, &size.rooms, &size.texts};
            const char* names[] = {"units", "lines", "rooms", "texts"};
            // A layer file holds at most some hundred thousand records; more is surely a typo.
            constexpr int kMost = 100000;
            for (int i = 4; i < argc && i < 8; ++i)
                *fields[i - 4] = count(argv[i], names[i - 4], kMost);
            Grvocx engine;
            buildSampleSheet(engine, argv[2], argv[3], size);
            return 0;
        }
        if (command == "import" && argc == 4)
            return import(argv[2], argv[3]);
        if (command == "export" && argc >= 4)
            return exportDxf(argv[2], argv + 3, argc - 3);
    } catch (const std::exception& e) {
        std::cerr << "grvtool: " << printableText(e.what(), 400) << '\n';
        return 1;
    }
    return usage();
}
