// The classes a built library makes COM objects of, read from the library file itself: every
// object of ours is made as com::Object<X> or com::AggregatedObject<X>, whose type information
// the file's symbol table names. A test that must cover every such class derives its list from
// here, so a class added to a library is seen without anyone writing it down.
#pragma once

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace builtclasses
{
namespace detail
{

// `count` items of `T` at `offset` lie inside an image of `size` bytes.
template <class T> bool Inside(size_t size, uint64_t offset, uint64_t count)
{
    return offset <= size && count <= (size - offset) / sizeof(T);
}

inline std::string Demangled(const char* mangled)
{
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    return status == 0 && text ? std::string(text.get()) : std::string();
}

// "typeinfo for com::Object<X>" or "... com::AggregatedObject<X>": X; empty for anything else
// (an aggregated object's inner class, "...::Contained", is the same X).
inline std::string MadeClass(const std::string& demangled)
{
    for (const std::string_view wrapper :
         {"typeinfo for com::Object<", "typeinfo for com::AggregatedObject<"}) {
        if (demangled.compare(0, wrapper.size(), wrapper) != 0 || demangled.back() != '>')
            continue;
        std::string made = demangled.substr(wrapper.size(), demangled.size() - wrapper.size() - 1);
        while (!made.empty() && made.back() == ' ')
            made.pop_back();
        return made;
    }
    return {};
}

// The classes one ELF image (a shared object, or an object file of an archive) names.
inline bool ClassesInElf(const unsigned char* image, size_t size, std::set<std::string>& classes)
{
    if (size < sizeof(Elf64_Ehdr) || std::memcmp(image, ELFMAG, SELFMAG) != 0 ||
        image[EI_CLASS] != ELFCLASS64)
        throw std::runtime_error("not a 64-bit ELF image");
    Elf64_Ehdr header;
    std::memcpy(&header, image, sizeof header);
    if (header.e_shentsize != sizeof(Elf64_Shdr) || !Inside<Elf64_Shdr>(size, header.e_shoff, header.e_shnum))
        throw std::runtime_error("section table out of the file");
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), image + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    bool symbols = false;
    for (const Elf64_Shdr& table : sections) {
        if (table.sh_type != SHT_SYMTAB)
            continue;
        symbols = true;
        if (table.sh_link >= sections.size() || table.sh_entsize != sizeof(Elf64_Sym) ||
            !Inside<Elf64_Sym>(size, table.sh_offset, table.sh_size / sizeof(Elf64_Sym)))
            throw std::runtime_error("symbol table out of the file");
        const Elf64_Shdr& names = sections[table.sh_link];
        if (!Inside<char>(size, names.sh_offset, names.sh_size) || names.sh_size == 0 ||
            image[names.sh_offset + names.sh_size - 1] != 0)
            throw std::runtime_error("symbol names out of the file");
        const char* text = reinterpret_cast<const char*>(image + names.sh_offset);
        for (uint64_t i = 0; i < table.sh_size / sizeof(Elf64_Sym); ++i) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image + table.sh_offset + i * sizeof(Elf64_Sym), sizeof symbol);
            if (symbol.st_name >= names.sh_size)
                throw std::runtime_error("symbol name out of its table");
            const char* name = text + symbol.st_name;
            if (std::strncmp(name, "_ZTIN3com", 9) != 0)
                continue;
            if (const std::string made = MadeClass(Demangled(name)); !made.empty())
                classes.insert(made);
        }
    }
    return symbols;
}

} // namespace detail

// The X of every com::Object<X> and com::AggregatedObject<X> that the shared object or static
// archive at `path` holds type information of. Throws std::runtime_error for a file that is
// neither, or one stripped of its symbols, which could not be checked.
inline std::set<std::string> ComClassesIn(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<unsigned char> bytes(size_t(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        throw std::runtime_error("cannot read " + path);
    std::set<std::string> classes;
    static constexpr char archive[] = "!<arch>\n";
    constexpr size_t magic = sizeof archive - 1, memberHeader = 60;
    bool symbols = false;
    if (bytes.size() >= magic && std::memcmp(bytes.data(), archive, magic) == 0) {
        for (size_t at = magic; at + memberHeader <= bytes.size();) {
            const std::string name(reinterpret_cast<const char*>(&bytes[at]), 16);
            const std::string sizeText(reinterpret_cast<const char*>(&bytes[at + 48]), 10);
            char* end = nullptr;
            const unsigned long long memberSize = std::strtoull(sizeText.c_str(), &end, 10);
            const size_t start = at + memberHeader;
            if (end == sizeText.c_str() || memberSize > bytes.size() - start)
                throw std::runtime_error("archive member out of " + path);
            // The archive's own tables ("/", "/SYM64/", "//") are no objects.
            if (name[0] != '/' || (name[1] != ' ' && name[1] != '/' && name[1] != 'S'))
                symbols = detail::ClassesInElf(&bytes[start], size_t(memberSize), classes) || symbols;
            at = start + size_t(memberSize) + (memberSize & 1);
        }
    } else {
        symbols = detail::ClassesInElf(bytes.data(), bytes.size(), classes);
    }
    if (!symbols)
        throw std::runtime_error(path + " has no symbol table");
    return classes;
}

} // namespace builtclasses
