// The collection of selected tree nodes: uniqueness by identity, the position index kept
// in step with the order, refusals that change nothing, and the contract's type tables.
#include "editors_fixture.h"

#include "editors/treenodes/multi_select_tree_nodes.h"

#include "com/tests/dispatch_call.h"

#include "com/error_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A node of a tree model, named by one letter. It also hands out a second node pointer
// (a tear-off) whose identity is the node itself, as objects with several faces do.
class Node final : public ISATreeControlNode
{
    // A second ISATreeControlNode pointer for the same node. It answers the node interfaces with
    // itself, so its address differs from the Node's. Every other query, IUnknown included, is
    // forwarded to the owner, so identity by IUnknown finds the Node. Reference counting is
    // forwarded too, so it lands on the owner's refs.
    class Face final : public ISATreeControlNode
    {
      public:
        explicit Face(Node* owner) : owner_(owner) {}
        HRESULT QueryInterface(REFIID iid, void** object) override
        {
            if (iid == ISATreeControlNode::iid || iid == IDispatch::iid) {
                *object = this;
                AddRef();
                return S_OK;
            }
            return owner_->QueryInterface(iid, object);
        }
        ULONG AddRef() override { return owner_->AddRef(); }
        ULONG Release() override { return owner_->Release(); }
// Stubs for every dispatch and property member these tests never call; each one returns E_NOTIMPL.
// The macro is expanded in both Face and Node and then undefined.
#define NODE_MEMBERS_UNUSED                                                                                  \
    HRESULT GetTypeInfoCount(UINT*) override                                                                 \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override                                                    \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override                                   \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override            \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT get_data(IDispatch**) override                                                                   \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT put_data(IDispatch*) override                                                                    \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT get_AuxData(IDispatch**) override                                                                \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT put_AuxData(IDispatch*) override                                                                 \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT get_Name(BSTR*) override                                                                         \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT put_Name(BSTR) override                                                                          \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT get_HasChildren(VARIANT_BOOL*) override                                                          \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT get_type(LONG*) override                                                                         \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT put_type(LONG) override                                                                          \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT get_ControlNodeData(LONG*) override                                                              \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT put_ControlNodeData(LONG) override                                                               \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT get_DisplayType(LONG*) override                                                                  \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT put_DisplayType(LONG) override                                                                   \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }
        NODE_MEMBERS_UNUSED

      private:
        // A back pointer that does not own the Node. The Face is a member of that Node, so both
        // live exactly as long as each other.
        Node* owner_;
    };

  public:
    // The Node is passed as this to its Face. refs starts at 1 for the fixture's own hold, and the
    // checks expect 1 again.
    explicit Node(char name) : name(name), face_(this) {}
    // act() runs before the null check, so the injected action also runs inside a call that then
    // fails. Only IUnknown, IDispatch and ISATreeControlNode are answered, each with this.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        act();
        if (!object)
            return E_POINTER;
        *object =
            iid == IUnknown::iid || iid == IDispatch::iid || iid == ISATreeControlNode::iid ? this : nullptr;
        // The comma expression counts the reference before returning S_OK. The AddRef it calls
        // also runs act, but inside has already been cleared by then.
        return *object ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    // A plain counter. Release below only decrements and frees nothing, because the node is a
    // fixture member; the count exists only to check that holds and releases balance.
    ULONG AddRef() override
    {
        act();
        return ++refs;
    }
    ULONG Release() override
    {
        act();
        return --refs;
    }
    // Runs once, inside the first QueryInterface, AddRef or Release after it is set.
    std::function<void()> inside;
    NODE_MEMBERS_UNUSED
#undef NODE_MEMBERS_UNUSED
    ISATreeControlNode* otherFace()
    {
        // A pointer unequal to the Node's own, for the cases that must match by identity.
        return &face_;
    }

    // The letter that order() writes and failure messages name.
    const char name;
    ULONG refs = 1;

  private:
    // std::exchange empties inside before running it. A call of this same node's QueryInterface,
    // AddRef or Release made from inside the action therefore finds nothing to run and cannot
    // recurse.
    void act()
    {
        if (auto run = std::exchange(inside, nullptr))
            run();
    }
    Face face_;
};

class TreeNodes : public AnagridEditors
{
  protected:
    void SetUp() override
    {
        AnagridEditors::SetUp();
        // Every test starts from an empty collection made by its class id; the ASSERT stops a test
        // that could not make one.
        nodes_ = make<ISATreeControlNodes>(CLSID_MultiSelectTreeNodes);
        ASSERT_TRUE(nodes_);
    }
    void TearDown() override
    {
        // The collection is let go before the counts are checked. Otherwise the references it
        // still holds would show as unbalanced.
        nodes_.Release();
        for (Node* node : {&a, &b, &c, &d, &x})
            EXPECT_EQ(node->refs, 1u) << node->name << " released as often as it was held";
        AnagridEditors::TearDown();
    }
    // The nodes in order by their names, each followed by the position FindIndexOf gives;
    // "AB" with positions 0 and 1 reads "A0 B1".
    std::string order()
    {
        std::string text;
        LONG count = 0;
        nodes_->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            CComPtr<ISATreeControlNode> node;
            nodes_->get_Item(i, &node);
            // Starts at -2, a value that neither a found position nor the -1 for a node not held
            // can take, so a FindIndexOf that writes nothing shows up in the text.
            LONG found = -2;
            nodes_->FindIndexOf(node, &found);
            // Casts the held pointer straight to Node, which assumes the collection hands back the
            // pointer it was given; the tests add Nodes' own pointers.
            text += (text.empty() ? "" : " ") + std::string(1, static_cast<Node*>(node.get())->name) +
                    std::to_string(found);
        }
        return text;
    }
    // ASSERT_EQ inside a void helper leaves only the helper on failure; the calling test goes on.
    void hold(std::initializer_list<Node*> held)
    {
        for (Node* node : held)
            ASSERT_EQ(nodes_->AddUnique(node), S_OK);
    }
    // GetErrorInfo takes the thread's error object and clears it, so a second read in the same
    // case would report none.
    static bool errorInfoSet()
    {
        CComPtr<IErrorInfo> info;
        return GetErrorInfo(0, &info) == S_OK && info;
    }

    // Declared before nodes_, so the nodes are destroyed after the collection.
    Node a{'A'}, b{'B'}, c{'C'}, d{'D'}, x{'X'};
    CComPtr<ISATreeControlNodes> nodes_;
};
} // namespace

// Each case starts from A, B, C held with no error information. Insert of a held node takes it out
// first and counts the target without it: Insert(2, A) on A B C leaves B C, and inserting at 2
// gives B C A. Insert(3, A) counts only two nodes, so 3 is beyond and the case expects E_FAIL with
// the order kept.
TEST_F(TreeNodes, OperationsKeepOrderAndPositionsInStep)
{
    const struct {
        const char* what;
        std::function<HRESULT(ISATreeControlNodes*)> run;
        HRESULT result;
        const char* order;
    } cases[] = {
        {"AddUnique of a held node", [&](auto* n) { return n->AddUnique(&a); }, S_OK, "A0 B1 C2"},
        {"AddUnique through another face", [&](auto* n) { return n->AddUnique(b.otherFace()); }, S_OK,
         "A0 B1 C2"},
        {"AddUnique appends", [&](auto* n) { return n->AddUnique(&d); }, S_OK, "A0 B1 C2 D3"},
        {"Insert moves a held node", [&](auto* n) { return n->Insert(0, &c); }, S_OK, "C0 A1 B2"},
        {"Insert moves a node back", [&](auto* n) { return n->Insert(2, &a); }, S_OK, "B0 C1 A2"},
        {"Insert in the middle", [&](auto* n) { return n->Insert(1, &x); }, S_OK, "A0 X1 B2 C3"},
        {"Insert at Count appends", [&](auto* n) { return n->Insert(3, &x); }, S_OK, "A0 B1 C2 X3"},
        {"Insert beyond Count", [&](auto* n) { return n->Insert(4, &x); }, E_FAIL, "A0 B1 C2"},
        {"Insert below 0", [&](auto* n) { return n->Insert(-1, &x); }, E_FAIL, "A0 B1 C2"},
        // Counted without the node, 3 is beyond: the refused move must not lose A.
        {"Insert of a held node beyond", [&](auto* n) { return n->Insert(3, &a); }, E_FAIL, "A0 B1 C2"},
        {"Remove lowers later positions", [&](auto* n) { return n->Remove(1); }, S_OK, "A0 C1"},
        {"Remove of the last", [&](auto* n) { return n->Remove(2); }, S_OK, "A0 B1"},
        {"Remove outside", [&](auto* n) { return n->Remove(3); }, DISP_E_BADINDEX, "A0 B1 C2"},
        {"Item put replaces", [&](auto* n) { return n->put_Item(1, &x); }, S_OK, "A0 X1 C2"},
        {"Item put of the same node", [&](auto* n) { return n->put_Item(1, &b); }, S_OK, "A0 B1 C2"},
        {"Item put of a node held elsewhere", [&](auto* n) { return n->put_Item(0, &b); }, E_INVALIDARG,
         "A0 B1 C2"},
        {"Item put outside", [&](auto* n) { return n->put_Item(3, &x); }, DISP_E_BADINDEX, "A0 B1 C2"},
        {"null AddUnique", [&](auto* n) { return n->AddUnique(nullptr); }, E_POINTER, "A0 B1 C2"},
        {"null Insert", [&](auto* n) { return n->Insert(0, nullptr); }, E_POINTER, "A0 B1 C2"},
        {"null Item put", [&](auto* n) { return n->put_Item(0, nullptr); }, E_POINTER, "A0 B1 C2"},
        {"RemoveAll", [&](auto* n) { return n->RemoveAll(); }, S_OK, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // A failed reset ends the whole test, since later cases would start from a wrong list.
        ASSERT_EQ(nodes_->RemoveAll(), S_OK);
        hold({&a, &b, &c});
        // Clears error information from the previous case, so the check after the call sees only
        // what this call left.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(test.run(nodes_), test.result);
        // Read at once: a member that succeeds clears what was left before it.
        EXPECT_EQ(errorInfoSet(), FAILED(test.result)) << "failures leave error information, successes none";
        EXPECT_EQ(order(), test.order);
    }
}

// Every member that asks a node for its identity, takes it or lets it go, against a node whose
// code (the first QueryInterface, AddRef or Release it runs) drops the collection's last
// reference, empties the list or fills it with other nodes. The member ends on a live
// collection, each node occurs once and where FindIndexOf says, and every node is let go as
// often as it was held. Fault: the member goes on over a freed collection, or over a list
// its node changed (ASan: heap-use-after-free in the collection).
TEST_F(TreeNodes, ANodesCodeMayDropTheCollectionOrChangeItsList)
{
    // Each member under test gets the collection and, where it takes a node, X; the members that
    // call no argument node still call the held A, B and C.
    const struct {
        const char* member;
        std::function<HRESULT(ISATreeControlNodes*, Node&)> call;
    } members[] = {
        {"get_Item",
         [](ISATreeControlNodes* nodes, Node&) {
             CComPtr<ISATreeControlNode> item;
             return nodes->get_Item(0, &item);
         }},
        {"put_Item", [](ISATreeControlNodes* nodes, Node& node) { return nodes->put_Item(0, &node); }},
        {"get__NewEnum",
         [](ISATreeControlNodes* nodes, Node&) {
             CComPtr<IUnknown> listed;
             return nodes->get__NewEnum(&listed);
         }},
        {"AddUnique", [](ISATreeControlNodes* nodes, Node& node) { return nodes->AddUnique(&node); }},
        {"Remove", [](ISATreeControlNodes* nodes, Node&) { return nodes->Remove(0); }},
        {"RemoveAll", [](ISATreeControlNodes* nodes, Node&) { return nodes->RemoveAll(); }},
        {"Insert", [](ISATreeControlNodes* nodes, Node& node) { return nodes->Insert(1, &node); }},
        {"FindIndexOf",
         [](ISATreeControlNodes* nodes, Node& node) {
             LONG index = 0;
             return nodes->FindIndexOf(&node, &index);
         }},
    };
    // The three things a node's code does to the collection from inside a call.
    enum Act { DropsTheCollection, EmptiesTheList, FillsTheList };
    for (const auto& member : members)
        for (const Act act : {DropsTheCollection, EmptiesTheList, FillsTheList}) {
            SCOPED_TRACE(std::string(member.member) + ", act " + std::to_string(act));
            // A, B and C are held again each round, because the round before ended with RemoveAll
            // or with a new collection.
            hold({&a, &b, &c});
            // The raw pointer lets the actions and the call keep reaching the collection after
            // nodes_ has given up its reference in DropsTheCollection.
            ISATreeControlNodes* const nodes = nodes_.get();
            // The nodes the member calls: those held, and the one it is handed.
            for (Node* node : {&a, &b, &c, &x})
                node->inside = [&, node] {
                    for (Node* other : {&a, &b, &c, &x})
                        if (other != node)
                            other->inside = nullptr;
                    switch (act) {
                    case DropsTheCollection:
                        // Detach leaves nodes_ null, and Release hands back the fixture's
                        // reference. The null nodes_ later tells the round to make a new
                        // collection.
                        nodes_.Detach()->Release();
                        break;
                    case EmptiesTheList:
                        nodes->RemoveAll();
                        break;
                    case FillsTheList:
                        // D is new, while B and A may still be held, so the re-adds also test that
                        // AddUnique keeps each node once. These calls run no further actions,
                        // since every node's inside is already empty.
                        for (Node* added : {&d, &b, &a})
                            nodes->AddUnique(added);
                        break;
                    }
                };
            // X is the node handed to members that take one, so a call both reaches held nodes and
            // brings in one of its own.
            member.call(nodes, x);
            // Disarms the nodes whose action never ran, so nothing fires later in the check.
            for (Node* node : {&a, &b, &c, &x})
                node->inside = nullptr;
            if (nodes_) {
                // Each node once, at the place FindIndexOf gives.
                const std::string listed = order();
                std::set<char> names;
                // order() writes each entry as a letter, a digit and a space, so entry k starts at
                // 3k. "D0 B1 A2" reads D at 0 with 0, B at 3 with 1 and A at 6 with 2. At most
                // five nodes exist, so a position is always a single digit.
                for (size_t i = 0; i < listed.size(); i += 3) {
                    EXPECT_TRUE(names.insert(listed[i]).second) << listed;
                    EXPECT_EQ(listed[i + 1] - '0', LONG(i / 3)) << listed;
                }
                // Empties the list so the held references are given back before the counts are
                // checked.
                nodes_->RemoveAll();
            } else {
                // The dropped collection is replaced so the rounds that follow have one.
                nodes_ = make<ISATreeControlNodes>(CLSID_MultiSelectTreeNodes);
            }
            // D is checked too, since FillsTheList may have held it.
            for (Node* node : {&a, &b, &c, &d, &x})
                EXPECT_EQ(node->refs, 1u) << node->name;
        }
}

TEST_F(TreeNodes, FindingItemsAndTheFocusedIndex)
{
    LONG index = 7;
    // A node that is not held is answered with S_OK and the index -1, not with a failure.
    EXPECT_EQ(nodes_->FindIndexOf(&a, &index), S_OK);
    EXPECT_EQ(index, -1) << "not held";
    EXPECT_EQ(nodes_->FindIndexOf(&a, nullptr), E_POINTER);
    hold({&a, &b});
    // B is found through its other face at 1, so the lookup matches by identity, not by pointer.
    EXPECT_EQ(nodes_->FindIndexOf(b.otherFace(), &index), S_OK);
    EXPECT_EQ(index, 1) << "found by identity";

    CComPtr<ISATreeControlNode> node;
    // Two nodes are held, so 2 is one past the end; the out pointer stays null on the refusal.
    EXPECT_EQ(nodes_->get_Item(2, &node), DISP_E_BADINDEX);
    EXPECT_FALSE(node);
    EXPECT_EQ(nodes_->get_Item(-1, &node), DISP_E_BADINDEX);

    // 99 lies beyond the two held nodes, yet it is stored and read back as it was given.
    EXPECT_EQ(nodes_->put_FocusedNodeIndex(99), S_OK);
    EXPECT_EQ(nodes_->get_FocusedNodeIndex(&index), S_OK);
    EXPECT_EQ(index, 99) << "stored without a check";
}

TEST_F(TreeNodes, EnumerationIsASnapshotTakenAtTheCall)
{
    // The enumerator is taken while A and B are held. The RemoveAll and the adding of C after it
    // must not reach what it lists.
    hold({&a, &b});
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(nodes_->get__NewEnum(&unknown), S_OK);
    CComPtr<IEnumVARIANT> items;
    ASSERT_EQ(unknown.QueryInterface(items), S_OK);
    ASSERT_EQ(nodes_->RemoveAll(), S_OK);
    hold({&c});

    std::string names;
    VARIANT item{};
    while (items->Next(1, &item, nullptr) == S_OK) {
        EXPECT_EQ(item.vt, VT_DISPATCH);
        names += static_cast<Node*>(static_cast<ISATreeControlNode*>(item.pdispVal))->name;
        // Releases the reference that Next handed out with each item; without it the TearDown
        // count check would fail.
        VariantClear(&item);
    }
    EXPECT_EQ(names, "AB");
}

TEST_F(TreeNodes, LateBoundCallsByDispatchId)
{
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(nodes_.QueryInterface(dispatch), S_OK);
    VARIANT node{};
    node.vt = VT_DISPATCH;
    node.pdispVal = &a;
    // Dispatch ids 4 and 7 are AddUnique and Insert in the table checked at the end of this file.
    // The Insert call passes 0 with B, and the order that follows shows B went to the front.
    EXPECT_EQ(InvokeByDispid(dispatch, 4, DISPATCH_METHOD, {node}), S_OK);
    node.pdispVal = &b;
    VARIANT zero{};
    zero.vt = VT_I4;
    zero.lVal = 0;
    EXPECT_EQ(InvokeByDispid(dispatch, 7, DISPATCH_METHOD, {zero, node}), S_OK);
    EXPECT_EQ(order(), "B0 A1");

    VARIANT result{};
    // Id 0 as a property get is Item. Item 0 must hand back B's own IDispatch pointer.
    EXPECT_EQ(InvokeByDispid(dispatch, 0, DISPATCH_PROPERTYGET, {zero}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_DISPATCH);
    EXPECT_EQ(result.pdispVal, static_cast<IDispatch*>(&b));
    VariantClear(&result);

    CComPtr<IDispatch> notANode;
    // The collection's own IDispatch is not a node, so AddUnique refuses it with a type mismatch
    // and the list stays as it was.
    nodes_.QueryInterface(notANode);
    node.pdispVal = notANode;
    EXPECT_EQ(InvokeByDispid(dispatch, 4, DISPATCH_METHOD, {node}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(order(), "B0 A1");

    CComPtr<IUnknown> marshal;
    EXPECT_EQ(nodes_->QueryInterface(com::Guid("{00000003-0000-0000-C000-000000000046}"), marshal.out()),
              E_NOINTERFACE)
        << "no marshaler: the collection is used where it was made";
}

TEST_F(TreeNodes, ProbeSeesTheCollection)
{
    std::string out =
        probe("QuarzelReports10.CommonControl.MultiSelectTreeNodes.1 put FocusedNodeIndex 99 + get "
              "FocusedNodeIndex + get Count");
    // The probe's output is searched for the class id, the 99 that was stored and read back, and
    // the count of 0 of a new collection.
    EXPECT_NE(out.find("class: {C5790EE2-CE08-440C-A4C3-3AEE38A5651B}"), std::string::npos) << out;
    EXPECT_NE(out.find("result: 99"), std::string::npos) << out;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    out = probe("QuarzelReports10.CommonControl.MultiSelectTreeNodes.1 get Item 0");
    // Item 0 of a fresh, empty collection fails with the bad-index code.
    EXPECT_NE(out.find("error: 0x8002000B"), std::string::npos) << out << "DISP_E_BADINDEX";
    out = probe("--outer QuarzelReports10.CommonControl.MultiSelectTreeNodes.1");
    // The run with --outer must show no CLASS_E_ error in its output.
    EXPECT_EQ(out.find("CLASS_E_"), std::string::npos) << out;
}

namespace
{
// One expected row of an interface table: the member's name, its dispatch id and whether it is a
// get, a put or a method.
struct MemberRow {
    const char16_t* name;
    DISPID id;
    com::dispatch::Kind kind;
};
void expectMembers(const com::dispatch::InterfaceTable& table, const std::vector<MemberRow>& rows)
{
    // The size is asserted first, so the loop below never indexes past the table's members. Rows
    // are compared by position, so the order of the members counts.
    ASSERT_EQ(table.members.size(), rows.size()) << com::ToUtf8(table.name);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(com::ToUtf8(rows[i].name));
        EXPECT_EQ(std::u16string(table.members[i].name), rows[i].name);
        EXPECT_EQ(table.members[i].id, rows[i].id);
        EXPECT_EQ(table.members[i].kind, rows[i].kind);
    }
}
} // namespace

TEST(TreeControlContract, TablesHaveTheContractsIdsInOrder)
{
    using namespace com::dispatch;
    using namespace treenodes;
    EXPECT_EQ(treeControlNodesTable.iid, com::Guid("{D4A158D0-82B0-11D3-B28B-00A0C9C8464C}"));
    // Item's get and put share id 0, and _NewEnum has -4.
    expectMembers(treeControlNodesTable, {{u"Count", 1, PropGet},
                                          {u"Item", 0, PropGet},
                                          {u"Item", 0, PropPut},
                                          {u"_NewEnum", -4, PropGet},
                                          {u"AddUnique", 4, Method},
                                          {u"Remove", 5, Method},
                                          {u"RemoveAll", 6, Method},
                                          {u"Insert", 7, Method},
                                          {u"FindIndexOf", 8, Method},
                                          {u"FocusedNodeIndex", 9, PropGet},
                                          {u"FocusedNodeIndex", 9, PropPut}});
    EXPECT_EQ(treeControlNodeTable.iid, com::Guid("{E66BB370-81AA-11D3-B289-00A0C9C8464C}"));
    expectMembers(treeControlNodeTable, {{u"data", 1, PropGet},
                                         {u"data", 1, PropPut},
                                         {u"AuxData", 8, PropGet},
                                         {u"AuxData", 8, PropPut},
                                         {u"Name", 2, PropGet},
                                         {u"Name", 2, PropPut},
                                         {u"HasChildren", 3, PropGet},
                                         {u"type", 4, PropGet},
                                         {u"type", 4, PropPut},
                                         {u"ControlNodeData", 5, PropGet},
                                         {u"ControlNodeData", 5, PropPut},
                                         {u"DisplayType", 7, PropGet},
                                         {u"DisplayType", 7, PropPut}});
    EXPECT_EQ(treeControlModelTable.iid, com::Guid("{064E2B31-811E-11D3-B288-00A0C9C8464C}"));
    expectMembers(treeControlModelTable, {{u"GetChildren", 2, Method},
                                          {u"CreateDataObject", 4, Method},
                                          {u"CanAcceptDrop", 8, Method},
                                          {u"AcceptDrop", 9, Method},
                                          {u"ControlData", 7, PropGet},
                                          {u"ControlData", 7, PropPut}});
    // The node and model tables only declare their members; none of them carries a call function.
    for (const InterfaceTable* declared : {&treeControlNodeTable, &treeControlModelTable})
        for (const Member& member : declared->members)
            EXPECT_EQ(member.call, nullptr) << "declarations only";
    // The four placement constants must be -1 to -4, in this order.
    const LONG places[] = {ESATREECTL_FIRST, ESATREECTL_LAST, ESATREECTL_ROOT, ESATREECTL_SORT};
    EXPECT_EQ(std::vector<LONG>(std::begin(places), std::end(places)), (std::vector<LONG>{-1, -2, -3, -4}));
}
