// The repository page at size: a logon through the session manager (the password's hash
// is most of it), and the page opening a folder of 10,000 documents, from the double-click
// in the browser to its list filled. Both run in a registry and a repository of their own.
#include "enterprise_page_interfaces.h"
#include "qt_bench_main.h"
#include "repository_interfaces.h"
#include "sqlite_store.h"

#include "com/library.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "uilib/control/control_host.h"
#include "uilib/control/window_handle.h"

#include <QApplication>
#include <QTreeWidget>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{

struct Fixture {
    fs::path base;
    CComPtr<ISessionManager> manager;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "pagebench.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        base = pattern;
        setenv("TESMOCAD_REGISTRY_DIR", base.c_str(), 1);
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        for (const char* module : {REPOSITORY_MODULE, VAULTPICK_MODULE}) {
            HINSTANCE loaded = com::LoadModule(module);
            auto registerServer = loaded ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(loaded, "DllRegisterServer")) : nullptr;
            if (!registerServer || registerServer() != S_OK)
                std::abort();
        }
        using namespace repository;
        SqliteStore::Create(base / "repo", {});
        SqliteStore store(base / "repo");
        store.SetUser("bench", "bench-password");
        const Principal who{"bench", false};
        const uint32_t big = store.Commit(who, {{std::nullopt, "Big", rootId, folderKind, {}, {}, {}}})[0].id;
        std::vector<ObjectChange> documents;
        for (int d = 0; d < 10000; ++d)
            documents.push_back({std::nullopt, "Doc " + std::to_string(d), big, reportKind, {}, {}, {}});
        store.Commit(who, documents);
        if (FAILED(CoCreateInstance(CLSID_SessionManager, nullptr, CLSCTX_ALL, ISessionManager::iid, manager.out())))
            std::abort();
    }
    ~Fixture() { fs::remove_all(base); }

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
    static Fixture f;
    return f;
}

void BM_Logon(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.logon().get());
}
BENCHMARK(BM_Logon)->Unit(benchmark::kMillisecond);

void BM_PageOpensFolderOf10000(benchmark::State& state)
{
    auto& f = fixture();
    CComPtr<ISEnterprisePageInfo> info;
    if (FAILED(CoCreateInstance(CLSID_EnterprisePageInfo, nullptr, CLSCTX_ALL, ISEnterprisePageInfo::iid, info.out())))
        std::abort();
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
        auto* list = host.ControlWindow()->findChild<QTreeWidget*>(QStringLiteral("objectList"));
        for (auto _ : state) {
            state.PauseTiming();
            browser->ShowRoot();
            QTreeWidgetItem* big = list->topLevelItem(0);
            state.ResumeTiming();
            emit list->itemActivated(big, 0);
            benchmark::DoNotOptimize(list->topLevelItemCount());
        }
        if (list->topLevelItemCount() != 10000)
            state.SkipWithError("the folder did not open");
        host.ReleaseControl();
    }
    page->Dispose();
}
BENCHMARK(BM_PageOpensFolderOf10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::runWithQt<QApplication>(argc, argv); }
