// Anagrid's settings key holding 10,000 keys (and 100,000), as chains as deep as a key holds
// (84 levels) hanging from one key, each key with a number and a text:
//  - Build: the keys made by AddSubKey and their values put, by vtable;
//  - SaveToXML and LoadFromXML of the whole tree.
// Each beside its floor in the same run, the plainest way of the same work: a tree of plain
// nodes (names and texts in standard maps) built the same; the same document written with
// libxml2 from those nodes and dumped; the same text parsed by libxml2 and read into nodes.
//  - AddSubKey among 100,000 siblings (and the few thousand the run adds), a new name each
//    call, beside the same AddSubKey on a key with none and beside a plain floor (a node made
//    and put in a hash map under its name folded to lower case, after a look for a sibling of
//    that folded name): the cost of a call does not grow with the siblings (ratio_siblings).
// tree_MB is what the heap holds for the keys (floor_tree_MB: for the nodes), xml_MB the
// size of the saved text, peak_rss_MB the process's peak so far. Time and memory grow with
// the number of keys, not with its square: no key keeps the whole path above it.
#include "heap_in_use.h"
#include "paired_timing.h"
#include "register_module.h"
#include "self_timed_pairs.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"

#include "com/library.h"
#include "com/module.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/utf.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
com::ModuleBase benchModule;

constexpr int kChainLevels = 84;
constexpr char16_t kProgId[] = u"QuarzelReports10.CommonControl.RegistryKey.1";

// A registry of its own with Anagrid registered in it.
struct Registered : PrivateRegistry {
    Registered() : PrivateRegistry(ANAGRID_MODULE, "settings-key-bench", COINIT_MULTITHREADED) {}
};

Registered& registered()
{
    static Registered instance;
    return instance;
}

CComPtr<ISRegistryKey> newKey()
{
    registered();
    CLSID clsid{};
    CComPtr<ISRegistryKey> key;
    if (FAILED(CLSIDFromProgID(kProgId, &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ISRegistryKey::iid, key.out())))
        std::abort();
    return key;
}

// The shape both sides build: chains of kChainLevels keys below the top, `keys` in all.
template <class AddChain, class AddBelow, class PutValues>
void buildShape(int keys, AddChain addChain, AddBelow addBelow, PutValues putValues)
{
    int made = 0;
    for (int chain = 0; made < keys; ++chain) {
        auto key = addChain(u"Chain" + com::ToUtf16(std::to_string(chain)));
        for (int level = 1; level <= kChainLevels && made < keys; ++level, ++made) {
            putValues(key, level);
            if (level < kChainLevels && made + 1 < keys)
                key = addBelow(key);
        }
    }
}

CComPtr<ISRegistryKey> buildKeys(int keys)
{
    CComPtr<ISRegistryKey> top = newKey();
    top->put_KeyName(CComBSTR(u"Bench"));
    const CComBSTR below(u"Key"), number(u"Level"), text(u"Name");
    buildShape(
        keys,
        [&](const std::u16string& name) {
            CComPtr<ISRegistryKey> chain;
            if (top->AddSubKey(CComBSTR(std::u16string_view(name)), &chain) != S_OK)
                std::abort();
            return chain;
        },
        [&](const CComPtr<ISRegistryKey>& key) {
            CComPtr<ISRegistryKey> next;
            if (key->AddSubKey(below, &next) != S_OK)
                std::abort();
            return next;
        },
        [&](const CComPtr<ISRegistryKey>& key, int level) {
            key->put_LongValue(number, level);
            key->put_StringValue(text, CComBSTR(u"Setting of a plan"));
        });
    return top;
}

// The floor's key: its own name, its location, its values as text and its sub-keys.
struct Node {
    std::u16string keyName;
    std::map<std::u16string, std::u16string> values;
    std::vector<std::pair<std::u16string, std::unique_ptr<Node>>> subKeys;
};

std::unique_ptr<Node> buildNodes(int keys)
{
    auto top = std::make_unique<Node>();
    top->keyName = u"Bench";
    auto add = [](Node* parent, const std::u16string& name) {
        parent->subKeys.emplace_back(name, std::make_unique<Node>());
        Node* child = parent->subKeys.back().second.get();
        child->keyName = parent->keyName + u"\\" + name;
        return child;
    };
    buildShape(
        keys, [&](const std::u16string& name) { return add(top.get(), name); },
        [&](Node* node) { return add(node, u"Key"); },
        [](Node* node, int level) {
            node->values[u"Level"] = com::ToUtf16(std::to_string(level));
            node->values[u"Name"] = u"Setting of a plan";
        });
    return top;
}

const xmlChar* x(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

void writeNode(xmlNode* element, const Node& node)
{
    xmlNewTextChild(element, nullptr, x("RootKey"), x("-2147483646"));
    xmlNewTextChild(element, nullptr, x("CompanyKey"), x("SOFTWARE\\Quarzel Group\\10.0"));
    xmlNewTextChild(element, nullptr, x("KeyName"), x(com::ToUtf8(node.keyName)));
    xmlNode* values = xmlNewChild(element, nullptr, x("RegValues"), nullptr);
    for (const auto& [name, value] : node.values) {
        xmlNode* item = xmlNewChild(values, nullptr, x("RegValue"), nullptr);
        xmlNewTextChild(item, nullptr, x("Name"), x(com::ToUtf8(name)));
        xmlNode* held = xmlNewTextChild(item, nullptr, x("Value"), x(com::ToUtf8(value)));
        xmlNewProp(held, x("VariantType"), x("String"));
    }
    xmlNode* subKeys = xmlNewChild(element, nullptr, x("Subkeys"), nullptr);
    for (const auto& [name, sub] : node.subKeys) {
        xmlNode* item = xmlNewChild(subKeys, nullptr, x("Item"), nullptr);
        xmlNewTextChild(item, nullptr, x("SubKey"), x(com::ToUtf8(name)));
        xmlNode* held = xmlNewChild(item, nullptr, x("Value"), nullptr);
        xmlNewProp(held, x("xsi:type"), x("QuarzelReports10.CommonControl"));
        writeNode(held, *sub);
    }
}

std::string writeNodes(const Node& top)
{
    xmlDoc* document = xmlNewDoc(x("1.0"));
    xmlNode* root = xmlNewNode(nullptr, x("QuarzelReports10.CommonControl"));
    xmlDocSetRootElement(document, root);
    writeNode(root, top);
    xmlBuffer* buffer = xmlBufferCreate();
    xmlNodeDump(buffer, document, root, 0, 0);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    xmlFreeDoc(document);
    return text;
}

std::u16string textOf(xmlNode* element)
{
    xmlChar* content = xmlNodeGetContent(element);
    std::u16string text = com::ToUtf16(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

xmlNode* child(xmlNode* element, const char* name)
{
    for (xmlNode* node = element->children; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(node->name)) == name)
            return node;
    return nullptr;
}

void readNode(xmlNode* element, Node& node)
{
    node.keyName = textOf(child(element, "KeyName"));
    for (xmlNode* item = child(element, "RegValues")->children; item; item = item->next)
        node.values[textOf(child(item, "Name"))] = textOf(child(item, "Value"));
    for (xmlNode* item = child(element, "Subkeys")->children; item; item = item->next) {
        node.subKeys.emplace_back(textOf(child(item, "SubKey")), std::make_unique<Node>());
        readNode(child(item, "Value"), *node.subKeys.back().second);
    }
}

std::unique_ptr<Node> readNodes(const std::string& text)
{
    xmlDoc* document = xmlReadMemory(text.data(), int(text.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    auto top = std::make_unique<Node>();
    readNode(xmlDocGetRootElement(document), *top);
    xmlFreeDoc(document);
    return top;
}

double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void BM_Build(benchmark::State& state)
{
    const int keys = int(state.range(0));
    bench::SelfTimedPairs timing;
    double treeMB = 0, floorMB = 0;
    for (auto _ : state) {
        CComPtr<ISRegistryKey> top;
        std::unique_ptr<Node> nodes;
        const auto program = [&] {
            const double before = bench::HeapInUseMB();
            const double seconds = bench::seconds([&] { top = buildKeys(keys); });
            treeMB = bench::HeapInUseMB() - before;
            return seconds;
        };
        const auto floor = [&] {
            const double before = bench::HeapInUseMB();
            const double seconds = bench::seconds([&] { nodes = buildNodes(keys); });
            floorMB = bench::HeapInUseMB() - before;
            return seconds;
        };
        timing.run(state, program, floor);
    }
    timing.report(state);
    state.counters["tree_MB"] = treeMB;
    state.counters["floor_tree_MB"] = floorMB;
    state.counters["peak_rss_MB"] = peakRssMB();
}

void BM_SaveToXML(benchmark::State& state)
{
    const int keys = int(state.range(0));
    CComPtr<ISRegistryKey> top = buildKeys(keys);
    const std::unique_ptr<Node> nodes = buildNodes(keys);
    bench::Paired timing;
    double xmlMB = 0;
    for (auto _ : state)
        timing.run(
            state,
            [&] {
                CComBSTR text;
                if (top->SaveToXML(&text) != S_OK)
                    std::abort();
                xmlMB = double(text.Length()) * 2 / (1024 * 1024);
            },
            [&] { benchmark::DoNotOptimize(writeNodes(*nodes)); });
    timing.report(state);
    state.counters["xml_MB"] = xmlMB;
    state.counters["peak_rss_MB"] = peakRssMB();
}

void BM_LoadFromXML(benchmark::State& state)
{
    const int keys = int(state.range(0));
    CComBSTR text;
    if (buildKeys(keys)->SaveToXML(&text) != S_OK)
        std::abort();
    bench::Paired timing;
    for (auto _ : state)
        timing.run(
            state,
            [&] {
                CComPtr<ISRegistryKey> loaded = newKey();
                if (loaded->LoadFromXML(text) != S_OK)
                    std::abort();
            },
            // The key is handed UTF-16 text: the floor turns it into the bytes it parses.
            [&] { benchmark::DoNotOptimize(readNodes(com::ToUtf8(text.view()))); });
    timing.report(state);
    state.counters["peak_rss_MB"] = peakRssMB();
}
// AddSubKey of `calls` new names: on `crowded`, among its siblings, and one on each of `alone`,
// keys with none, and the floor's node put in a hash map the same number of times. Seconds of
// each side.
void BM_AddSubKeyAmongSiblings(benchmark::State& state)
{
    constexpr int siblings = 100000, calls = 1000;
    CComPtr<ISRegistryKey> crowded = newKey();
    crowded->put_KeyName(CComBSTR(u"Crowded"));
    for (int i = 0; i < siblings; ++i)
        if (crowded->AddSubKey(CComBSTR(std::u16string_view(u"Sibling" + com::ToUtf16(std::to_string(i)))),
                               nullptr) != S_OK)
            std::abort();
    std::unordered_map<std::u16string, std::unique_ptr<Node>> plain;
    const auto plainAdd = [&plain](const std::u16string& name) {
        std::u16string folded = name;
        for (char16_t& c : folded)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        if (plain.find(folded) != plain.end())
            std::abort();
        auto node = std::make_unique<Node>();
        node->keyName = u"Crowded\\" + name;
        plain.emplace(std::move(folded), std::move(node));
    };
    for (int i = 0; i < siblings; ++i)
        plainAdd(u"Sibling" + com::ToUtf16(std::to_string(i)));
    int added = 0;
    std::vector<double> amongMany, amongNone, floor;
    for (auto _ : state) {
        std::vector<CComBSTR> names;
        for (int i = 0; i < calls; ++i)
            names.emplace_back(std::u16string_view(u"Added" + com::ToUtf16(std::to_string(added++))));
        std::vector<CComPtr<ISRegistryKey>> alone;
        for (int i = 0; i < calls; ++i)
            alone.push_back(newKey());
        bench::releaseFreedMemory();
        amongMany.push_back(bench::seconds([&] {
            for (const CComBSTR& name : names)
                if (crowded->AddSubKey(name, nullptr) != S_OK)
                    std::abort();
        }));
        bench::releaseFreedMemory();
        amongNone.push_back(bench::seconds([&] {
            for (int i = 0; i < calls; ++i)
                if (alone[size_t(i)]->AddSubKey(names[size_t(i)], nullptr) != S_OK)
                    std::abort();
        }));
        bench::releaseFreedMemory();
        floor.push_back(bench::seconds([&] {
            for (const CComBSTR& name : names)
                plainAdd(std::u16string(name.view()));
        }));
        state.SetIterationTime(amongMany.back());
    }
    const double many = bench::median(amongMany), none = bench::median(amongNone),
                 plainMedian = bench::median(floor);
    state.counters["call_us"] = many / calls * 1e6;
    state.counters["alone_call_us"] = none / calls * 1e6;
    state.counters["floor_call_us"] = plainMedian / calls * 1e6;
    state.counters["ratio_siblings"] = none > 0 ? many / none : 0;
    state.counters["ratio"] = plainMedian > 0 ? many / plainMedian : 0;
    state.counters["siblings_at_end"] = siblings + added;
}
} // namespace

BENCHMARK(BM_AddSubKeyAmongSiblings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_Build)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveToXML)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LoadFromXML)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
