// The repository page at size: a logon through the session manager (the password's hash
// is most of it), and the page opening a folder of 10,000 documents, from the double-click
// in the browser to its list filled. Both run in a registry and a repository of their own.
//
// Each beside its floor: the logon beside the user's row read through the SQLite C API on a
// connection of its own and the same PBKDF2 computed by OpenSSL; the folder beside its rows
// selected through the SQLite C API (folders first, by name) into a plain QTreeWidget of the
// same size, with the same icons.
#include "enterprise_page_interfaces.h"
#include "paired_timing.h"
#include "qt_bench_main.h"
#include "repository/repository_interfaces.h"
#include "repository/store/sqlite_store.h"

#include "com/library.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "uilib/control/control_host.h"
#include "uilib/control/window_handle.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// Builds the world both benchmarks share. A temporary directory holds the registry and the
// repository. Both modules are registered into that registry. The repository gets a user named
// bench and a folder "Big" holding 10,000 report documents. A session manager is created last.
// Every setup step aborts the run on failure.
struct Fixture {
    fs::path base;
    CComPtr<ISessionManager> manager;
    uint32_t bigFolder = 0;

    Fixture()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so on success the string already holds
        // the new directory's path.
        std::string pattern = (fs::temp_directory_path() / "pagebench.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        base = pattern;
        // Set before COM starts and before any module registers, so the registrations below are
        // written under the temporary directory.
        setenv("TESMOCAD_REGISTRY_DIR", base.c_str(), 1);
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Each module is loaded and its DllRegisterServer called by hand. A module that fails to
        // load, lacks the export or returns anything but S_OK aborts the run.
        for (const char* module : {REPOSITORY_MODULE, VAULTPICK_MODULE}) {
            HINSTANCE loaded = com::LoadModule(module);
            auto registerServer =
                loaded ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(loaded, "DllRegisterServer"))
                       : nullptr;
            if (!registerServer || registerServer() != S_OK)
                std::abort();
        }
        using namespace repository;
        SqliteStore::Create(base / "repo", {});
        SqliteStore store(base / "repo");
        store.SetUser("bench", "bench-password");
        const Principal who{"bench", false};
        // Commit returns one result per change, so [0] is the new folder; its id is kept for the
        // floor's query of the same rows.
        const uint32_t big = bigFolder =
            store.Commit(who, {ObjectChange{.name = "Big", .parentId = rootId, .progId = folderKind}})[0].id;
        std::vector<ObjectChange> documents;
        for (int d = 0; d < 10000; ++d)
            documents.push_back(
                ObjectChange{.name = "Doc " + std::to_string(d), .parentId = big, .progId = reportKind});
        // All 10,000 documents go in one commit under the folder just made.
        store.Commit(who, documents);
        if (FAILED(CoCreateInstance(CLSID_SessionManager, nullptr, CLSCTX_ALL, ISessionManager::iid,
                                    manager.out())))
            std::abort();
    }
    // Deletes the repository and the registry files together when the static fixture is destroyed
    // at exit.
    ~Fixture() { fs::remove_all(base); }

    // Each call is a full logon with the password, so the hash cost falls inside every timed call.
    // Any failure aborts.
    CComPtr<IEnterpriseSession> logon()
    {
        CComPtr<IEnterpriseSession> session;
        if (FAILED(manager->Logon(CComBSTR(u"bench"), CComBSTR(u"bench-password"),
                                  CComBSTR(com::ToUtf16((base / "repo").string())), CComBSTR(u""), &session)))
            std::abort();
        return session;
    }
};

Fixture& fixture()
{
    // Built on first use and shared by both benchmarks, so the 10,000-document repository is made
    // once per process.
    static Fixture f;
    return f;
}

sqlite3* openRepository(int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((fixture().base / "repo" / "repository.sqlite").c_str(), &db, flags, nullptr) !=
        SQLITE_OK)
        std::abort();
    return db;
}

// The floor of a logon: the user's row read on a new connection, the password hashed with
// its salt and count and compared.
bool plainLogon(const std::string& user, const std::string& password)
{
    // Each call opens and closes its own connection, so connecting is part of every timed floor.
    sqlite3* db = openRepository(SQLITE_OPEN_READWRITE);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT salt, hash, iterations FROM users WHERE name = ?", -1, &statement,
                           nullptr) != SQLITE_OK)
        std::abort();
    // SQLITE_STATIC is enough because the statement is finalized before user goes out of scope.
    sqlite3_bind_text(statement, 1, user.data(), int(user.size()), SQLITE_STATIC);
    bool matches = false;
    // An unknown user yields no row, and the result stays false.
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* salt = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 0));
        const int saltSize = sqlite3_column_bytes(statement, 0);
        const auto* hash = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 1));
        const int hashSize = sqlite3_column_bytes(statement, 1);
        // The derived key is as long as the stored hash, and the salt and iteration count come
        // from the row, so the two byte strings compare only if the password matches.
        std::vector<unsigned char> key(static_cast<size_t>(hashSize));
        matches = PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt, saltSize,
                                    int(sqlite3_column_int(statement, 2)), EVP_sha256(), hashSize,
                                    key.data()) == 1 &&
                  CRYPTO_memcmp(key.data(), hash, key.size()) == 0;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return matches;
}

void BM_Logon(benchmark::State& state)
{
    auto& f = fixture();
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { benchmark::DoNotOptimize(f.logon().get()); },
            [] {
                // A floor that no longer matches aborts rather than timing a cheaper failing path.
                if (!plainLogon("bench", "bench-password"))
                    std::abort();
            });
    paired.report(state);
}
BENCHMARK(BM_Logon)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor of opening a folder: a plain QTreeWidget in a window of the page's size, filled
// from the folder's rows as they come from SQLite, prepared for each opening.
class PlainFolderList
{
  public:
    // Initialization follows declaration order, db_, window_ and then list_, and list_ needs
    // window_ to exist as its parent. Reordering the fields would break this.
    PlainFolderList() : db_(openRepository(SQLITE_OPEN_READONLY)), list_(new QTreeWidget(&window_))
    {
        list_->setRootIsDecorated(false);
        list_->setUniformRowHeights(true);
        (new QVBoxLayout(&window_))->addWidget(list_);
        window_.resize(600, 400);
        window_.show();
    }
    // list_ is deleted by window_ as its child; only the connection needs closing by hand.
    ~PlainFolderList() { sqlite3_close(db_); }

    void open(int64_t folderId, const QStringList& headers)
    {
        sqlite3_stmt* statement = nullptr;
        // Folder rows score 1 in the folder column, so DESC puts them first, then lower-cased
        // name, with id breaking ties. For example, folder "z" and documents "b" and "A" come out
        // as z, A, b.
        if (sqlite3_prepare_v2(
                db_,
                "SELECT name, prog_id IN (?2, ?3) AS folder FROM objects WHERE parent_id = ?1 AND id <> 0 "
                "ORDER BY folder DESC, lower(name), id",
                -1, &statement, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_bind_int64(statement, 1, folderId);
        sqlite3_bind_text(statement, 2, repository::folderKind, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 3, repository::favoritesFolderKind, -1, SQLITE_STATIC);
        // Columns and headers are copied from the page's own list, so both lists show the same
        // columns.
        list_->clear();
        list_->setColumnCount(int(headers.size()));
        list_->setHeaderLabels(headers);
        const QIcon folderIcon = list_->style()->standardIcon(QStyle::SP_DirIcon);
        const QIcon documentIcon = list_->style()->standardIcon(QStyle::SP_FileIcon);
        QList<QTreeWidgetItem*> items;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            auto* item =
                new QTreeWidgetItem(QStringList{QString::fromUtf8(name, sqlite3_column_bytes(statement, 0))});
            item->setIcon(0, sqlite3_column_int(statement, 1) ? folderIcon : documentIcon);
            items.push_back(item);
        }
        sqlite3_finalize(statement);
        // The rows are added to the widget in one call rather than one at a time.
        list_->addTopLevelItems(items);
        list_->setCurrentItem(nullptr);
    }
    // Called between iterations, outside the timed part, so every opening starts from an empty
    // list.
    void close() { list_->clear(); }
    int count() const { return list_->topLevelItemCount(); }

  private:
    sqlite3* db_;
    QWidget window_;
    QTreeWidget* list_;
};

void BM_PageOpensFolderOf10000(benchmark::State& state)
{
    auto& f = fixture();
    CComPtr<ISEnterprisePageInfo> info;
    if (FAILED(CoCreateInstance(CLSID_EnterprisePageInfo, nullptr, CLSCTX_ALL, ISEnterprisePageInfo::iid,
                                info.out())))
        std::abort();
    // The page gets a logged-on session before Init and before its control is taken.
    info->put_EnterpriseSession(f.logon());
    info->Init();
    CComPtr<ISVaultpickUserPageInfo> page;
    info.QueryInterface(page);
    CComPtr<IUnknown> control;
    page->get_ActiveXControl(&control);
    {
        uilib::ControlHost host;
        host.resize(600, 400);
        host.show();
        host.AttachControl(control);
        page->OnControlHosted(uilib::HandleOfWindow(&host), vkVaultpickModeSaveAs);
        CComPtr<IRepositoryBrowser> browser;
        control.QueryInterface(browser);
        // The page's list is found by its object name. The checks at the end catch a lookup that
        // fails to find it.
        auto* list = host.ControlWindow()->findChild<QTreeWidget*>(QStringLiteral("objectList"));
        PlainFolderList plain;
        bench::Paired paired;
        QTreeWidgetItem* big = nullptr;
        QStringList headers;
        for (auto _ : state) {
            // Returning to the root happens outside the timed part. The first row there is taken
            // as the folder to open.
            browser->ShowRoot();
            big = list->topLevelItem(0);
            headers.clear();
            for (int c = 0; c < list->columnCount(); ++c)
                headers.push_back(list->headerItem()->text(c));
            plain.close();
            paired.run(
                state,
                [&] {
                    // Emitting itemActivated runs the page's handler for an activated row
                    // directly, without synthesizing mouse events.
                    emit list->itemActivated(big, 0);
                    benchmark::DoNotOptimize(list->topLevelItemCount());
                },
                [&] { plain.open(f.bigFolder, headers); });
        }
        paired.report(state);
        // Only the last opening of each list is checked. A count other than 10,000 marks the run
        // as an error.
        if (list->topLevelItemCount() != 10000 || plain.count() != 10000)
            state.SkipWithError("the folder did not open");
        // The control is released while its host is still alive, and the page is disposed only
        // after the host is gone.
        host.ReleaseControl();
    }
    page->Dispose();
}
BENCHMARK(BM_PageOpensFolderOf10000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv);
}
