// repotool: makes and looks after repositories.
//
//   repotool init FOLDER [--group GROUP] [--host-logon] [--name NAME]
//   repotool user REPO USER            (the password is read from standard input)
//   repotool mkdir REPO PATH           (folders, made as needed; PATH like Reports/2026)
//   repotool put REPO FILE PATH [KIND] (a document; the kind defaults to a report)
//   repotool get REPO PATH FILE
//   repotool ls REPO [PATH]
//   repotool deny REPO PATH USER       (USER may no longer add objects to the folder)
//   repotool version REPO NUMBER
//   repotool check REPO                (lists what is wrong; exit 1 when anything)
//
// REPO is a repository folder or a name given with init --name.
#include "repository/session.h"
#include "repository/store/sqlite_store.h"

#include "com/registry.h"
#include "com/utf.h"

#include <iostream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace repository;

namespace
{

int usage()
{
    std::cerr
        << "usage: repotool init|user|mkdir|put|get|ls|deny|version|check ... (see the source's head)\n";
    // Exit code 2 marks a misuse; main returns 1 for a thrown error, and check returns 1 for
    // problems found.
    return 2;
}

// A name registered by init --name under the current user's repositoryNamesKey wins over a folder
// of the same spelling; otherwise the argument is a folder, relative to the working directory.
fs::path folderOf(const std::string& repo)
{
    if (const auto registered =
            com::registry::ReadString(HKEY_CURRENT_USER, repositoryNamesKey, com::ToUtf16(repo)))
        return com::ToUtf8(*registered);
    return fs::absolute(repo);
}

// The principal in whose name mkdir and put act: the effective user's login name, or
// "administrator" when the user database has no entry, with the second member set to true.
Principal administrator()
{
    const passwd* entry = getpwuid(geteuid());
    return {entry && entry->pw_name ? entry->pw_name : "administrator", true};
}

// Asks for SI_PARENTID equal to parent and SI_NAME equal to name; when several match, the first
// the store returns is taken, and when none match the result is nullopt.
std::optional<ObjectRecord> child(SqliteStore& store, uint32_t parent, const std::string& name)
{
    Query query;
    query.condition = std::make_unique<Condition>();
    query.condition->kind = Condition::And;
    query.condition->parts.resize(2);
    query.condition->parts[0].property = "SI_PARENTID";
    query.condition->parts[0].value = parent;
    query.condition->parts[1].property = "SI_NAME";
    query.condition->parts[1].value = name;
    auto found = store.Select(query);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

// Splits on '/' and drops empty names, so "/Reports//2026/" and "Reports/2026" both give
// {"Reports", "2026"}, while "" and "/" give nothing.
std::vector<std::string> pieces(const std::string& path)
{
    std::vector<std::string> result;
    std::stringstream in(path);
    for (std::string piece; std::getline(in, piece, '/');)
        if (!piece.empty())
            result.push_back(piece);
    return result;
}

// Walks down from the root one name at a time, so an empty path yields the root itself; the first
// missing name throws NotFound, naming it and the folder it was sought in.
ObjectRecord resolve(SqliteStore& store, const std::string& path)
{
    ObjectRecord at = *store.Find(rootId);
    for (const auto& piece : pieces(path)) {
        auto next = child(store, at.id, piece);
        if (!next)
            throw StoreError(Failure::NotFound, "There is no " + piece + " in " + at.name + ".");
        at = std::move(*next);
    }
    return at;
}

int run(const std::vector<std::string>& a)
{
    // Every command needs a repository after it, so a lone command is a usage error.
    if (a.size() < 2)
        return usage();
    const std::string& command = a[0];
    if (command == "init") {
        StoreOptions options;
        std::string name;
        // Options begin after the folder in a[1]; an option whose value is missing, or any unknown
        // word, ends in usage before anything is created.
        for (size_t i = 2; i < a.size(); ++i) {
            if (a[i] == "--group" && i + 1 < a.size())
                options.group = a[++i];
            else if (a[i] == "--host-logon")
                options.allowHostUser = true;
            else if (a[i] == "--name" && i + 1 < a.size())
                name = a[++i];
            else
                return usage();
        }
        const fs::path folder = fs::absolute(a[1]);
        SqliteStore::Create(folder, options);
        // The repository exists before its name is registered, so a failed registration leaves it
        // created but unnamed and exits 1 through main.
        if (!name.empty() &&
            com::registry::WriteString(HKEY_CURRENT_USER, repositoryNamesKey, com::ToUtf16(name),
                                       com::ToUtf16(folder.string())) != 0)
            throw StoreError(Failure::Io, "The name " + name + " cannot be registered.");
        return 0;
    }
    // Reading needs no write: these open the repository for reading only.
    const bool reads = command == "get" || command == "ls" || command == "check";
    // Every command but init opens the store here, even one whose argument count then falls
    // through to usage.
    SqliteStore store(folderOf(a[1]), reads ? StoreAccess::ReadOnly : StoreAccess::ReadWrite);
    if (command == "user" && a.size() == 3) {
        std::string password;
        // Only the first line of standard input becomes the password, without its line break.
        std::getline(std::cin, password);
        store.SetUser(a[2], password);
    } else if (command == "mkdir" && a.size() == 3) {
        store.MakeFolders(administrator(), pieces(a[2]));
    } else if (command == "put" && (a.size() == 4 || a.size() == 5)) {
        // The last name of PATH is the document's own name and the rest are its folders, so
        // "Reports/2026/q1" puts q1 into Reports/2026.
        auto names = pieces(a[3]);
        if (names.empty())
            return usage();
        const std::string name = names.back();
        names.pop_back();
        auto staged = store.StageFile(a[2]);
        const auto stored =
            store.Put(administrator(), names, name, a.size() == 5 ? a[4] : reportKind, staged);
        std::cout << "vkcuid:///" << stored.cuid << "\n";
    } else if (command == "get" && a.size() == 4) {
        const auto object = resolve(store, a[2]);
        // An object that holds no file, such as a folder, cannot be fetched.
        if (object.files.empty())
            throw StoreError(Failure::NotFound, object.name + " holds no file.");
        store.GetDocument(object.id, a[3]);
    } else if (command == "ls" && (a.size() == 2 || a.size() == 3)) {
        const auto folder = resolve(store, a.size() == 3 ? a[2] : "");
        Query query;
        query.condition = std::make_unique<Condition>();
        query.condition->property = "SI_PARENTID";
        query.condition->value = folder.id;
        // The root is left out should it come back among the children of the listed folder.
        for (const auto& object : store.Select(query))
            if (object.id != rootId)
                std::cout << object.id << "\t" << object.progId << "\t" << object.name << "\tvkcuid:///"
                          << object.cuid << "\n";
    } else if (command == "deny" && a.size() == 4) {
        store.Deny(resolve(store, a[2]).id, a[3], rightAddObjects);
    } else if (command == "version" && a.size() == 3) {
        // std::stoi throws on text that is not a number or is out of range, which main reports
        // with exit code 1.
        store.SetVersion(std::stoi(a[2]));
    } else if (command == "check" && a.size() == 2) {
        const auto problems = store.Check();
        for (const auto& problem : problems)
            std::cout << problem << "\n";
        return problems.empty() ? 0 : 1;
    } else {
        return usage();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        // argv[0] is dropped, so a[0] is the command and a[1] the repository.
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "repotool: " << error.what() << "\n";
        return 1;
    }
}
