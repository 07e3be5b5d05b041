// The repository server as clients use it through COM, on repositories the tool makes.
#include "com/tests/dispatch_call.h"
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "repository/repository_interfaces.h"
#include "repository_test_support.h"
#include "userfile/tests/user_file_property.h"

#include "com/data_transfer.h"
#include "com/error_info.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/safearray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using repotest::errorText;
using repotest::readFile;
using repotest::repotool;

namespace
{

CComVariant bytesOf(const std::string& text)
{
    CComVariant value;
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = SafeArrayCreateVector(VT_UI1, 0, ULONG(text.size()));
    std::memcpy(value.parray->pvData, text.data(), text.size());
    return value;
}

// The repository's module loaded, with no repository.
class repositoryByteArray : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(LoadRegisteredModule(REPOSITORY_MODULE));
    }
    void TearDown() override
    {
        CoUninitialize();
        FreshRegistry::TearDown();
    }
};

class repositoryServer : public repositoryByteArray
{
  protected:
    void SetUp() override
    {
        repositoryByteArray::SetUp();
        repo_ = fs::path(folder_) / "repo";
        ASSERT_EQ(repotool("init " + repo_.string() + " --name Sales"), 0);
        ASSERT_EQ(repotool("user Sales alice", "s3cret\n"), 0);
    }
    HRESULT logon(const char16_t* user, const char16_t* password, const std::u16string& system,
                  CComPtr<IEnterpriseSession>& session, const char16_t* kind = u"")
    {
        CComPtr<ISessionManager> manager;
        if (HRESULT hr = CoCreateInstance(CLSID_SessionManager, nullptr, CLSCTX_ALL, ISessionManager::iid,
                                          manager.out());
            FAILED(hr))
            return hr;
        return manager->Logon(CComBSTR(user), CComBSTR(password), CComBSTR(system), CComBSTR(kind), &session);
    }
    CComPtr<IInfoStore> storeOf(IEnterpriseSession* session)
    {
        CComPtr<IUnknown> service;
        EXPECT_EQ(session->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service), S_OK);
        CComPtr<IInfoStore> store;
        service.QueryInterface(store);
        return store;
    }
    // The first object named `name` (a plain name: it is put into the query as it stands).
    CComPtr<IInfoObject> named(IInfoStore* store, const std::u16string& name)
    {
        CComPtr<IInfoObjectList> found;
        EXPECT_EQ(
            store->Query(CComBSTR(u"SELECT * FROM CI_INFOOBJECTS WHERE SI_NAME = '" + name + u"'"), &found),
            S_OK);
        CComPtr<IInfoObject> object;
        if (found)
            EXPECT_EQ(found->Item(CComVariant(LONG(1)), &object), S_OK);
        return object;
    }
    // A new object of `kind` named `name` in the folder `parent`, committed.
    HRESULT create(IEnterpriseSession* session, IInfoStore* store, const char16_t* kind, const char16_t* name,
                   LONG parent, CComPtr<IInfoObject>& made, const VARIANT* file = nullptr)
    {
        CComPtr<IPluginCatalog> catalog;
        session->GetPluginCatalog(&catalog);
        CComPtr<IDispatch> plugin;
        if (HRESULT hr = catalog->FindPlugin(CComVariant(kind), &plugin); FAILED(hr))
            return hr;
        CComPtr<IInfoObjectList> list;
        store->NewInfoObjects(&list);
        list->Add(plugin, &made);
        made->SetTitle(CComBSTR(name));
        made->SetParent(0, -2, CComVariant(parent));
        if (file) {
            CComPtr<IInfoObjectFiles> files;
            made->GetFiles(&files);
            if (HRESULT hr = files->Add(*file, 1, CComVariant()); FAILED(hr))
                return hr;
        }
        return store->Commit(list);
    }

    // The file of a document the tool put in as Reports/`name` with `content`, as alice's
    // session (kept by the fixture) reaches it; none, with a failure, when it cannot be had.
    CComPtr<IInfoObjectFile> storedFile(const std::string& name, const std::string& content)
    {
        const fs::path source = fs::path(folder_) / name;
        std::ofstream(source) << content;
        EXPECT_EQ(repotool("put Sales " + source.string() + " Reports/" + name), 0);
        EXPECT_EQ(logon(u"alice", u"s3cret", u"Sales", session_), S_OK);
        CComPtr<IInfoObjectFile> file;
        if (!session_)
            return file;
        CComPtr<IInfoObject> doc = named(storeOf(session_), com::ToUtf16(name));
        CComPtr<IInfoObjectFiles> files;
        if (doc)
            doc->GetFiles(&files);
        if (files)
            EXPECT_EQ(files->Item(CComVariant(LONG(1)), &file), S_OK);
        return file;
    }

    fs::path repo_;
    CComPtr<IEnterpriseSession> session_;
};

} // namespace

TEST_F(repositoryServer, LogonFailsAlikeAndNeverTellsThePassword)
{
    CComPtr<IEnterpriseSession> session;
    const HRESULT wrong = logon(u"alice", u"guess-me", u"Sales", session);
    const std::u16string wrongText = errorText();
    const HRESULT unknown = logon(u"mallory", u"guess-me", u"Sales", session);
    EXPECT_TRUE(FAILED(wrong));
    EXPECT_EQ(wrong, unknown);
    EXPECT_EQ(wrongText, errorText());
    EXPECT_FALSE(wrongText.empty());
    EXPECT_EQ(wrongText.find(u"guess-me"), std::u16string::npos);
    EXPECT_FALSE(session);

    EXPECT_TRUE(FAILED(logon(u"alice", u"s3cret", u"Nowhere", session)));
    EXPECT_TRUE(FAILED(logon(u"", u"", u"Sales", session, hostUserLogon)))
        << "host users are not admitted here";
    EXPECT_EQ(logon(u"alice", u"s3cret", com::ToUtf16(repo_.string()), session), S_OK);
    session.Release();
    EXPECT_EQ(logon(u"ALICE", u"s3cret", u"Sales", session, repositoryAccountLogon), S_OK);
    LONG locale = 0;
    EXPECT_EQ(session->GetLocale(&locale), S_OK);
    EXPECT_NE(locale, 0);
}

// A user whose locale is Italian reads the logon's failures and the logon kinds in Italian.
TEST_F(repositoryServer, LogonSpeaksTheUsersLanguage)
{
    struct Case {
        const char* locale;
        const char16_t* wrongPassword;
        const char16_t* accountName;
    };
    const Case cases[] = {
        {"C", u"The user name or the password is not correct.", u"Repository account"},
        {"it_IT.UTF-8", u"Il nome utente o la password non sono corretti.", u"Account del repository"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        CComPtr<IEnterpriseSession> session;
        EXPECT_TRUE(FAILED(logon(u"alice", u"guess-me", u"Sales", session)));
        EXPECT_EQ(errorText(), c.wrongPassword);
        CComPtr<ISessionManager> manager;
        ASSERT_EQ(
            CoCreateInstance(CLSID_SessionManager, nullptr, CLSCTX_ALL, ISessionManager::iid, manager.out()),
            S_OK);
        CComBSTR name;
        ASSERT_EQ(manager->GetAuthenticationName(CComBSTR(repositoryAccountLogon), &name), S_OK);
        EXPECT_EQ(std::u16string(name.view()), c.accountName);
    }
    setenv("LC_ALL", "C", 1);
}

TEST_F(repositoryServer, FoldersAndDocumentsGoInAndComeOut)
{
    CComPtr<IEnterpriseSession> session;
    ASSERT_EQ(logon(u"alice", u"s3cret", u"Sales", session), S_OK);
    CComPtr<IInfoStore> store = storeOf(session);
    ASSERT_TRUE(store);

    CComPtr<IInfoObject> folder;
    ASSERT_EQ(create(session, store, u"QuarzelEnterprise.Folder", u"Reports", 0, folder), S_OK);
    LONG folderId = 0;
    folder->GetId(&folderId);
    EXPECT_GT(folderId, 0);
    CComPtr<IInfoObject> again;
    EXPECT_EQ(create(session, store, u"QuarzelEnterprise.Folder", u"REPORTS", 0, again),
              HRESULT_FROM_WIN32(80));

    CComPtr<IInfoObject> report;
    const CComVariant bytes = bytesOf("report bytes");
    ASSERT_EQ(create(session, store, u"quarzelenterprise.report", u"O'Neil", folderId, report, &bytes), S_OK);
    CComPtr<IReportInfoObject> asReport;
    EXPECT_EQ(report.QueryInterface(asReport), S_OK);
    EXPECT_EQ(folder.QueryInterface(asReport), E_NOINTERFACE) << "a folder is no report";

    CComPtr<IInfoObjectList> found;
    ASSERT_EQ(store->Query(CComBSTR(u"SELECT * FROM CI_INFOOBJECTS WHERE SI_PARENTID = " +
                                    com::ToUtf16(std::to_string(folderId)) + u"  AND SI_NAME = 'o''neil'"),
                           &found),
              S_OK);
    LONG count = 0;
    found->get_Count(&count);
    ASSERT_EQ(count, 1);
    CComPtr<IInfoObject> first;
    ULONG fetched = 0;
    ASSERT_EQ(found->Next(1, &first, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    CComVariant kind;
    first->GetProperty(CComBSTR(u"SI_PROGID"), &kind);
    EXPECT_EQ(std::u16string_view(kind.bstrVal), u"QuarzelEnterprise.Report");

    CComPtr<IInfoObjectFiles> files;
    first->GetFiles(&files);
    CComPtr<IInfoObjectFile> file;
    ASSERT_EQ(files->Item(CComVariant(LONG(1)), &file), S_OK);
    const fs::path out = fs::path(folder_) / "out.rpt";
    ASSERT_EQ(file->CopyTo(CComVariant(com::ToUtf16(out.string()))), S_OK);
    EXPECT_EQ(readFile(out), "report bytes");
    // A reference to a VARIANT reference (here, to itself) is refused, never followed for ever.
    VARIANT loop{};
    loop.vt = VT_BYREF | VT_VARIANT;
    loop.pvarVal = &loop;
    EXPECT_EQ(file->CopyTo(loop), E_INVALIDARG);
    EXPECT_EQ(first->SetProperty(CComBSTR(u"SI_PARENTID"), loop), E_INVALIDARG);

    EXPECT_EQ(file->Replace(bytesOf("second"), CComVariant()), S_OK);
    CComPtr<IInfoObjectList> owner;
    first->GetOwnerList(&owner);
    ASSERT_EQ(store->Commit(owner), S_OK);
    ASSERT_EQ(repotool("get Sales \"Reports/O'Neil\" " + (fs::path(folder_) / "again.rpt").string()), 0);
    EXPECT_EQ(readFile(fs::path(folder_) / "again.rpt"), "second");
    EXPECT_EQ(repotool("check Sales"), 0) << "no orphan";

    for (const char16_t* refused : {u"SELECT * FROM CI_INFOOBJECTS WHERE SI_NAME = 'x' OR 1=1",
                                    u"SELECT * FROM CI_INFOOBJECTS; DELETE FROM objects"}) {
        CComPtr<IInfoObjectList> none;
        EXPECT_EQ(store->Query(CComBSTR(refused), &none), E_INVALIDARG);
    }
}

TEST_F(repositoryServer, RightsAndVersionComeFromTheRepository)
{
    ASSERT_EQ(repotool("mkdir Sales Locked"), 0);
    ASSERT_EQ(repotool("deny Sales Locked alice"), 0);
    CComPtr<IEnterpriseSession> session;
    ASSERT_EQ(logon(u"alice", u"s3cret", u"Sales", session), S_OK);
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(u"ZRSVersion");
    EXPECT_EQ(session->GetIDsOfNames(IID{}, &name, 1, 0x400, &id), DISP_E_UNKNOWNNAME);

    CComPtr<IInfoStore> store = storeOf(session);
    CComPtr<IInfoObject> locked = named(store, u"Locked");
    ASSERT_TRUE(locked);
    CComPtr<IInfoObjectRights> rights;
    locked->GetRights(&rights);
    VARIANT_BOOL granted = VARIANT_TRUE;
    EXPECT_EQ(rights->HasRight(1, &granted), S_OK);
    EXPECT_EQ(granted, VARIANT_FALSE);
    LONG lockedId = 0;
    locked->GetId(&lockedId);
    CComPtr<IInfoObject> made;
    EXPECT_EQ(create(session, store, u"QuarzelEnterprise.Folder", u"Mine", lockedId, made), E_ACCESSDENIED)
        << "the right is checked by the store, not only by the page";

    ASSERT_EQ(repotool("version Sales 1100"), 0);
    session.Release();
    ASSERT_EQ(logon(u"alice", u"s3cret", u"Sales", session), S_OK);
    ASSERT_EQ(session->GetIDsOfNames(IID{}, &name, 1, 0x400, &id), S_OK);
    LONG version = 0;
    EXPECT_EQ(session->GetVersion(&version), S_OK);
    EXPECT_EQ(version, 1100);
}

// What a late-bound client (a script) does with a ByteArray: members by dispid. Only
// regular files are written, new or present: a FIFO with no reader, a device and a folder
// are refused at once and left as they were.
TEST_F(repositoryByteArray, SavesOnlyToRegularFiles)
{
    constexpr DISPID setData = 1, saveToFile = 2;
    CComPtr<IDispatch> array;
    ASSERT_EQ(CoCreateInstance(CLSID_ByteArray, nullptr, CLSCTX_ALL, IDispatch::iid, array.out()), S_OK);
    ASSERT_EQ(InvokeByDispid(array, setData, DISPATCH_METHOD, {bytesOf("saved bytes"), CComVariant(LONG(0))}),
              S_OK);
    const fs::path present = fs::path(folder_) / "present.bin";
    std::ofstream(present) << "a longer text that was there before";
    const fs::path fifo = fs::path(folder_) / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto save = [&](const fs::path& path) {
        return InvokeByDispid(array, saveToFile, DISPATCH_METHOD,
                              {CComVariant(com::ToUtf16(path.string())), CComVariant(LONG(-1))});
    };
    for (const fs::path& path : {fs::path(folder_) / "new.bin", present}) {
        EXPECT_EQ(save(path), S_OK) << path;
        EXPECT_EQ(readFile(path), "saved bytes") << path;
    }
    for (const fs::path& path : {fifo, fs::path("/dev/null"), fs::path(folder_)})
        EXPECT_TRUE(FAILED(save(path))) << path;
    struct stat info {
    };
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// SaveToFile replaces a file as get and CopyTo do: the old file whole or the new one whole.
TEST_F(repositoryByteArray, SavesAFileWholeOrNotAtAll)
{
    constexpr DISPID setData = 1, saveToFile = 2;
    EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
        fs::path(folder_) / "property",
        [&](const std::string& content) -> userfile::testing::Prepared {
            CComPtr<IDispatch> array;
            EXPECT_EQ(CoCreateInstance(CLSID_ByteArray, nullptr, CLSCTX_ALL, IDispatch::iid, array.out()),
                      S_OK);
            EXPECT_EQ(
                InvokeByDispid(array, setData, DISPATCH_METHOD, {bytesOf(content), CComVariant(LONG(0))}),
                S_OK);
            return {[array](const fs::path& target) {
                        return InvokeByDispid(array, saveToFile, DISPATCH_METHOD,
                                              {CComVariant(com::ToUtf16(target.string())),
                                               CComVariant(LONG(-1))}) == S_OK;
                    },
                    content};
        },
        8));
}

// A document added from a FIFO or a device is refused at once and nothing is stored.
TEST_F(repositoryServer, FilesAreAddedOnlyFromRegularFiles)
{
    CComPtr<IEnterpriseSession> session;
    ASSERT_EQ(logon(u"alice", u"s3cret", u"Sales", session), S_OK);
    CComPtr<IInfoStore> store = storeOf(session);
    const fs::path fifo = fs::path(folder_) / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& source : {fifo, fs::path("/dev/zero")}) {
        CComPtr<IInfoObject> report;
        const CComVariant path(com::ToUtf16(source.string()));
        EXPECT_EQ(create(session, store, u"QuarzelEnterprise.Report", u"From a stream", 0, report, &path),
                  E_INVALIDARG)
            << source;
    }
    EXPECT_EQ(repotool("check Sales"), 0);
    EXPECT_TRUE(fs::is_empty(repo_ / "incoming"));
}

// A repository whose database is damaged refuses the logon (and keeps no connection open:
// LeakSanitizer watches), and check says what is wrong with it.
TEST_F(repositoryServer, ADamagedRepositoryRefusesLogonsAndCheckSaysSo)
{
    std::string bytes = readFile(repo_ / "repository.sqlite");
    ASSERT_GT(bytes.size(), 4096u);
    std::fill(bytes.begin(), bytes.begin() + 100, 'Z'); // the header
    std::ofstream(repo_ / "repository.sqlite", std::ios::binary | std::ios::trunc) << bytes;
    for (int attempt = 0; attempt < 3; ++attempt) {
        CComPtr<IEnterpriseSession> session;
        EXPECT_TRUE(FAILED(logon(u"alice", u"s3cret", u"Sales", session)));
        EXPECT_FALSE(session);
    }
    EXPECT_EQ(repotool("check Sales"), 1);
}

// A repository on a folder nobody may write to is listed and fetched by the tool; a put
// fails and says why.
TEST_F(repositoryServer, TheToolReadsAReadOnlyRepository)
{
    const fs::path source = fs::path(folder_) / "source.rpt";
    std::ofstream(source) << "document";
    ASSERT_EQ(repotool("put Sales " + source.string() + " Reports/doc.rpt"), 0);
    fs::permissions(repo_ / "repository.sqlite", fs::perms::owner_read);
    fs::permissions(repo_, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path fetched = fs::path(folder_) / "fetched.rpt";
    EXPECT_EQ(repotool("ls Sales Reports"), 0);
    EXPECT_EQ(repotool("get Sales Reports/doc.rpt " + fetched.string()), 0);
    EXPECT_EQ(readFile(fetched), "document");
    EXPECT_EQ(repotool("check Sales"), 0);
    EXPECT_EQ(repotool("put Sales " + source.string() + " Reports/other.rpt"), 1);
    fs::permissions(repo_, fs::perms::owner_all);
    fs::permissions(repo_ / "repository.sqlite", fs::perms::owner_read | fs::perms::owner_write);
}

// A get or a copy over a file the user may not write (read-only, which holds for root too)
// is refused as access denied and leaves it as it was; one over a writable file replaces it.
TEST_F(repositoryServer, AGetOrACopyNeverReplacesAReadOnlyFile)
{
    const CComPtr<IInfoObjectFile> file = storedFile("doc.rpt", "stored");
    ASSERT_TRUE(file);
    const fs::path target = fs::path(folder_) / "kept.rpt";
    const struct {
        const char* what;
        mode_t mode;
        bool replaced;
    } cases[] = {
        {"read-only for all", 0444, false},
        {"read-only for its owner", 0400, false},
        {"writable by its owner", 0644, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool byTool : {true, false}) {
            fs::remove(target);
            std::ofstream(target) << "the user's own";
            ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
            if (byTool) {
                EXPECT_EQ(repotool("get Sales Reports/doc.rpt " + target.string()), c.replaced ? 0 : 1);
            } else {
                EXPECT_EQ(file->CopyTo(CComVariant(com::ToUtf16(target.string()))),
                          c.replaced ? S_OK : E_ACCESSDENIED);
                if (!c.replaced)
                    EXPECT_NE(errorText().find(u"read-only"), std::u16string::npos);
            }
            EXPECT_EQ(readFile(target), c.replaced ? "stored" : "the user's own");
            for (const auto& entry : fs::directory_iterator(folder_))
                EXPECT_FALSE(entry.path().filename().string().starts_with(".kept.rpt."))
                    << "a partial copy is left: " << entry.path();
        }
    }
}

// A copy onto a full disk, of a stored file or of bytes in memory, answers as every member that
// writes a user's file does: a full medium, with a description naming the file it could not
// write; no file is left there.
TEST_F(repositoryServer, WritesOntoAFullDiskAnswerAFullMedium)
{
    const std::string large(userfile::testing::kFullFileSystemLimit * 4, 'x');
    const CComPtr<IInfoObjectFile> file = storedFile("large.rpt", large);
    ASSERT_TRUE(file);
    // Called directly: a late-bound caller finds the description in the exception it is handed.
    CComPtr<IByteArray> array;
    ASSERT_EQ(CoCreateInstance(CLSID_ByteArray, nullptr, CLSCTX_ALL, IByteArray::iid, array.out()), S_OK);
    ASSERT_EQ(array->SetData(bytesOf(large), 0), S_OK);
    const fs::path target = fs::path(folder_) / "copy.rpt";
    const CComVariant targetText(com::ToUtf16(target.string()));
    const struct {
        const char* member;
        std::function<HRESULT()> call;
    } members[] = {
        {"CopyTo", [&] { return file->CopyTo(targetText); }},
        {"SaveToFile", [&] { return array->SaveToFile(targetText.bstrVal, -1); }},
    };
    for (const auto& m : members) {
        const std::string answer = userfile::testing::AnswerOnAFullFileSystem([&] {
            const HRESULT hr = m.call();
            return std::to_string(hr) + " " + com::ToUtf8(errorText());
        });
        EXPECT_EQ(
            answer.rfind(std::to_string(STG_E_MEDIUMFULL) + " Cannot write " + target.string() + ": ", 0), 0u)
            << m.member << ": " << answer;
        EXPECT_FALSE(fs::exists(target)) << m.member;
    }
}

// Two sessions read a folder; one moves it and commits, the other renames it from what it read
// and commits: the rename is refused, and the folder stays where the move put it.
TEST_F(repositoryServer, ARenameFromAnOlderReadingDoesNotUndoAMove)
{
    CComPtr<IEnterpriseSession> first, second;
    ASSERT_EQ(logon(u"alice", u"s3cret", u"Sales", first), S_OK);
    ASSERT_EQ(logon(u"alice", u"s3cret", u"Sales", second), S_OK);
    const CComPtr<IInfoStore> mover = storeOf(first), renamer = storeOf(second);
    CComPtr<IInfoObject> from, to, made;
    ASSERT_EQ(create(first, mover, u"QuarzelEnterprise.Folder", u"From", 0, from), S_OK);
    ASSERT_EQ(create(first, mover, u"QuarzelEnterprise.Folder", u"To", 0, to), S_OK);
    LONG fromId = 0, toId = 0;
    from->GetId(&fromId);
    to->GetId(&toId);
    ASSERT_EQ(create(first, mover, u"QuarzelEnterprise.Folder", u"Moved", fromId, made), S_OK);
    const auto readIn = [&](IInfoStore* store, CComPtr<IInfoObjectList>& list) {
        EXPECT_EQ(store->Query(CComBSTR(u"SELECT * FROM CI_INFOOBJECTS WHERE SI_NAME = 'Moved'"), &list),
                  S_OK);
        CComPtr<IInfoObject> object;
        EXPECT_EQ(list->Item(CComVariant(LONG(1)), &object), S_OK);
        return object;
    };
    CComPtr<IInfoObjectList> moverList, renamerList;
    const CComPtr<IInfoObject> moving = readIn(mover, moverList);
    const CComPtr<IInfoObject> renaming = readIn(renamer, renamerList);
    ASSERT_EQ(moving->SetParent(0, -2, CComVariant(toId)), S_OK);
    ASSERT_EQ(mover->Commit(moverList), S_OK);
    ASSERT_EQ(renaming->SetTitle(CComBSTR(u"Renamed")), S_OK);
    EXPECT_TRUE(FAILED(renamer->Commit(renamerList)));
    EXPECT_NE(errorText().find(u"moved by another connection"), std::u16string::npos)
        << com::ToUtf8(errorText());
    CComPtr<IInfoObjectList> now;
    const CComPtr<IInfoObject> stored = readIn(renamer, now);
    LONG parent = 0;
    stored->GetParentId(&parent);
    EXPECT_EQ(parent, toId);
}

// A get or a copy over a file the user may write keeps that file's permissions: a private
// document stays private.
TEST_F(repositoryServer, AGetOrACopyKeepsTheModeOfTheFileItReplaces)
{
    const fs::path source = fs::path(folder_) / "source.rpt";
    std::ofstream(source) << "stored";
    ASSERT_EQ(repotool("put Sales " + source.string() + " Reports/doc.rpt"), 0);
    CComPtr<IEnterpriseSession> session;
    ASSERT_EQ(logon(u"alice", u"s3cret", u"Sales", session), S_OK);
    CComPtr<IInfoObject> doc = named(storeOf(session), u"doc.rpt");
    ASSERT_TRUE(doc);
    CComPtr<IInfoObjectFiles> files;
    doc->GetFiles(&files);
    CComPtr<IInfoObjectFile> file;
    ASSERT_EQ(files->Item(CComVariant(LONG(1)), &file), S_OK);
    const fs::path target = fs::path(folder_) / "private.rpt";
    for (const mode_t mode : {0600, 0640, 0664, 0700}) {
        for (const bool byTool : {true, false}) {
            SCOPED_TRACE(std::to_string(mode) + (byTool ? " by the tool" : " by CopyTo"));
            fs::remove(target);
            std::ofstream(target) << "the user's own";
            ASSERT_EQ(chmod(target.c_str(), mode), 0);
            if (byTool)
                EXPECT_EQ(repotool("get Sales Reports/doc.rpt " + target.string()), 0);
            else
                EXPECT_EQ(file->CopyTo(CComVariant(com::ToUtf16(target.string()))), S_OK);
            EXPECT_EQ(readFile(target), "stored");
            struct stat info {
            };
            ASSERT_EQ(stat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, mode);
        }
    }
}

// Two stored documents of equal size whose files were swapped: neither the tool nor a COM
// client gets the other's bytes, and check names both. A folder made through COM with a file
// is refused, as is a put onto a folder's name.
TEST_F(repositoryServer, SwappedFilesAndFilesOnFoldersAreRefused)
{
    const fs::path source = fs::path(folder_) / "source.rpt";
    for (const char* name : {"One", "Two"}) {
        std::ofstream(source) << "bytes of " << name;
        ASSERT_EQ(repotool("put Sales " + source.string() + " Reports/" + name), 0);
    }
    fs::rename(repo_ / "files" / "1", repo_ / "files" / "aside");
    fs::rename(repo_ / "files" / "2", repo_ / "files" / "1");
    fs::rename(repo_ / "files" / "aside", repo_ / "files" / "2");
    const fs::path out = fs::path(folder_) / "out.rpt";
    EXPECT_EQ(repotool("get Sales Reports/One " + out.string()), 1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(repotool("check Sales"), 1);

    CComPtr<IEnterpriseSession> session;
    ASSERT_EQ(logon(u"alice", u"s3cret", u"Sales", session), S_OK);
    CComPtr<IInfoStore> store = storeOf(session);
    CComPtr<IInfoObject> two = named(store, u"Two");
    ASSERT_TRUE(two);
    CComPtr<IInfoObjectFiles> files;
    two->GetFiles(&files);
    CComPtr<IInfoObjectFile> file;
    ASSERT_EQ(files->Item(CComVariant(LONG(1)), &file), S_OK);
    EXPECT_EQ(file->CopyTo(CComVariant(com::ToUtf16(out.string()))), E_FAIL);
    EXPECT_NE(errorText().find(u"damaged"), std::u16string::npos);
    EXPECT_FALSE(fs::exists(out));

    CComPtr<IInfoObject> folder;
    const CComVariant bytes = bytesOf("on a folder");
    EXPECT_EQ(create(session, store, u"QuarzelEnterprise.Folder", u"With a file", 0, folder, &bytes),
              E_INVALIDARG);
    EXPECT_EQ(repotool("put Sales " + source.string() + " Reports"), 1);
}

// Users of one host sharing repositories (run as root, the second user through runuser): a
// group's members open and write its repository whoever made its database and journal; what
// root stores into another user's repository is that user's to read; and a repository the
// caller may not enter is told as such, not as missing.
TEST_F(repositoryServer, UsersAndGroupsOfTheHostShareRepositories)
{
    const passwd* nobody = getpwnam("nobody");
    const group* users = getgrnam("users");
    if (geteuid() != 0 || !nobody || nobody->pw_uid == 0 || !users || access("/usr/sbin/runuser", X_OK) != 0)
        GTEST_SKIP() << "needs root, runuser, the user nobody and the group users";
    // The second user's own folder, for its registry and its repository.
    const fs::path own = fs::path(folder_) / "nobody";
    fs::create_directory(own);
    ASSERT_EQ(chown(own.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod(folder_.c_str(), 0711), 0);
    const auto asNobody = [&](const std::string& arguments, const char* group = nullptr) {
        const std::string command =
            std::string("/usr/sbin/runuser -u nobody") + (group ? " -g " + std::string(group) : "") +
            " -- env ASAN_OPTIONS=detect_leaks=0 TESMOCAD_REGISTRY_DIR=" + own.string() + " " + REPOTOOL +
            " " + arguments + " 2>&1 >/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::string said;
        for (int c; pipe && (c = std::fgetc(pipe)) != EOF;)
            said += char(c);
        const int status = pipe ? pclose(pipe) : -1;
        return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
    };
    const fs::path source = own / "source.rpt";
    std::ofstream(source) << "shared bytes";
    ASSERT_EQ(chmod(source.c_str(), 0644), 0);
    const auto gidOf = [](const fs::path& path) {
        struct stat info {
        };
        return ::stat(path.c_str(), &info) == 0 ? info.st_gid : gid_t(-1);
    };

    // The group's repository, made by root and open in this process (so its journal files
    // are root's): a member of the group writes and reads it.
    const fs::path shared = fs::path(folder_) / "shared";
    ASSERT_EQ(repotool("init " + shared.string() + " --group users"), 0);
    ASSERT_EQ(repotool("user " + shared.string() + " alice", "s3cret\n"), 0);
    CComPtr<IEnterpriseSession> session;
    ASSERT_EQ(logon(u"alice", u"s3cret", com::ToUtf16(shared.string()), session), S_OK);
    for (const char* name : {"repository.sqlite", "repository.sqlite-wal", "repository.sqlite-shm"})
        EXPECT_EQ(gidOf(shared / name), users->gr_gid) << name;
    auto run = asNobody("put " + shared.string() + " " + source.string() + " Reports/Theirs", "users");
    EXPECT_EQ(run.first, 0) << run.second;
    const fs::path fetched = fs::path(folder_) / "fetched.rpt";
    ASSERT_EQ(repotool("get " + shared.string() + " Reports/Theirs " + fetched.string()), 0);
    EXPECT_EQ(readFile(fetched), "shared bytes");
    EXPECT_EQ(asNobody("check " + shared.string(), "users").first, 0);
    session.Release();

    // The second user's repository: what root puts there, its owner reads.
    const fs::path theirs = own / "repo";
    run = asNobody("init " + theirs.string());
    ASSERT_EQ(run.first, 0) << run.second;
    ASSERT_EQ(repotool("put " + theirs.string() + " " + source.string() + " ByRoot"), 0);
    const fs::path copy = own / "copy.rpt";
    run = asNobody("get " + theirs.string() + " ByRoot " + copy.string());
    EXPECT_EQ(run.first, 0) << run.second;
    EXPECT_EQ(readFile(copy), "shared bytes");
    run = asNobody("check " + theirs.string());
    EXPECT_EQ(run.first, 0) << run.second;

    // Repositories closed to the second user, as a folder or as a database: told as a
    // permission failure.
    ASSERT_EQ(chmod(shared.c_str(), 02771), 0);
    for (const fs::path& closed : {repo_, shared}) {
        run = asNobody("ls " + closed.string());
        EXPECT_EQ(run.first, 1);
        EXPECT_NE(run.second.find("may not open"), std::string::npos) << run.second;
    }
    run = asNobody("ls " + (fs::path(folder_) / "none").string());
    EXPECT_NE(run.second.find("There is no repository"), std::string::npos) << run.second;

    // In the second user's own folder, a get over a file that user may not write is refused
    // and keeps it; over one of theirs they may write, it replaces it.
    const struct {
        const char* what;
        uid_t owner;
        mode_t mode;
        bool replaced;
    } targets[] = {
        {"their own file, read-only", nobody->pw_uid, 0444, false},
        {"root's file they may only read", 0, 0644, false},
        {"their own file, writable", nobody->pw_uid, 0644, true},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.what);
        const fs::path target = own / "target.rpt";
        fs::remove(target);
        std::ofstream(target) << "kept";
        ASSERT_EQ(chown(target.c_str(), t.owner, nobody->pw_gid), 0);
        ASSERT_EQ(chmod(target.c_str(), t.mode), 0);
        run = asNobody("get " + theirs.string() + " ByRoot " + target.string());
        EXPECT_EQ(run.first, t.replaced ? 0 : 1) << run.second;
        EXPECT_EQ(readFile(target), t.replaced ? "shared bytes" : "kept");
    }
}
