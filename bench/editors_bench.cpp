// Anagrid's editors as a host drives them, offscreen:
//  - BrowseValues: a field-range editor whose model offers 10,000 browse values, the value
//    box's drop-down list opened (and closed) with the model saying the values are stale,
//    so that every opening fetches and puts all of them into the box.
#include "qt_bench_main.h"

#include "fieldrange/field_range_contract.h"
#include "samples/field_range_sample_model.h"

#include "uilib/control/control_host.h"

#include "com/library.h"
#include "com/module.h"
#include "com/runtime.h"
#include "com/utf.h"

#include <QApplication>
#include <QComboBox>

#include <filesystem>
#include <string>

namespace
{
com::ModuleBase benchModule;

// A registry of its own with Anagrid registered in it.
struct Registered {
    std::filesystem::path folder;
    Registered()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "editors-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        setenv("TESMOCAD_REGISTRY_DIR", folder.c_str(), 1);
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        HINSTANCE module = com::LoadModule(ANAGRID_MODULE);
        auto registerServer = module ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
        if (!registerServer || registerServer() != S_OK)
            std::abort();
    }
    ~Registered()
    {
        CoUninitialize();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void BrowseValues(benchmark::State& state)
{
    Registered registered;
    editorsamples::RangeModel* model = nullptr;
    CComPtr<IFieldRangeEditorModel> modelObject = editorsamples::RangeModel::Make(&model);
    model->relations = {{u"equal to", FRCAT_SINGLE}};
    for (long i = 0; i < state.range(0); ++i)
        model->browse.push_back(u"Value " + com::ToUtf16(std::to_string(i)));
    model->browseStale = true;
    {
        uilib::ControlHost host;
        host.resize(485, 180);
        if (FAILED(host.CreateControl(u"QuarzelReports10.CommonControl.FieldRangeEditor.1")))
            std::abort();
        host.show();
        host.Control<IFieldRangeEditor>()->put_Model(modelObject);
        auto* box = host.ControlWindow()->findChild<QComboBox*>(QStringLiteral("203"));
        for (auto _ : state) {
            box->showPopup();
            box->hidePopup();
        }
        if (box->count() != state.range(0))
            state.SkipWithError("the box does not hold every value");
        host.Control<IFieldRangeEditor>()->put_Model(nullptr);
    }
}
BENCHMARK(BrowseValues)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

com::ModuleBase& com::ThisModule() { return benchModule; }

int main(int argc, char** argv) { return bench::runWithQt<QApplication>(argc, argv); }
