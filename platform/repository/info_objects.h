// Repository objects as clients hold them: a list (what a query found, or new objects)
// owns the objects' states; the COM objects handed out keep their list alive and edit the
// states, which the next commit of the list stores.
#pragma once

#include "repository/connection.h"
#include "repository_tables.h"

#include "com/object.h"
#include "com/ptr.h"

#include <memory>
#include <vector>

namespace repository
{

// One object's state. Its list, and each object, file set and file handed out for it, share it
// through shared_ptr, so an edit made through any of them is seen by all the others and by the
// next commit of the list.
struct ObjectState {
    ObjectRecord record;
    uint32_t readParentId = 0; // the folder it was in when read or last committed
    std::string readName;      // its name then
    // Both flags start false, so a state built without setting them counts as neither new nor
    // changed.
    bool isNew = false;
    bool dirty = false;
    // Staged files waiting to be added; they are held here until a commit takes them.
    std::vector<std::shared_ptr<StagedFile>> addedFiles;
    // Staged replacements keyed by the stored file's id, the same 64-bit id a CInfoObjectFile
    // holds; the map keeps at most one replacement per file id.
    std::map<uint64_t, std::shared_ptr<StagedFile>> replacedFiles;
    std::optional<bool> refreshOption; // set, waiting to be applied
};
using States = std::vector<std::shared_ptr<ObjectState>>;

// How the store finds the states behind a list handed back to it.
struct IObjectStates : IUnknown {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F10F0}");
    // Returns the list's own vector by reference, so a caller works on the states in place.
    virtual States& ObjectStates() = 0;
    // The connection the list was made with.
    virtual Connection& Owner() = 0;
};

// Owns the states and the connection. The objects it hands out hold a CComPtr to it, so the list
// outlives each of them.
class CInfoObjectList : public com::ModuleObjectRoot,
                        public com::DispatchImpl<IInfoObjectList, tables::infoObjectList>,
                        public IObjectStates
{
  public:
    CInfoObjectList(std::shared_ptr<Connection> connection, States states)
        : connection_(std::move(connection)), states_(std::move(states))
    {
    }
    void* FindInterface(REFIID iid)
    {
        // IObjectStates is answered along with the dual interface, so a list handed to Commit as
        // an IDispatch can be asked for its states.
        return com::FindIn<CInfoObjectList, IInfoObjectList, com::Via<IDispatch, IInfoObjectList>,
                           IObjectStates>(this, iid);
    }
    HRESULT get_Count(LONG* count) override;
    HRESULT Item(VARIANT index, IInfoObject** object) override;
    HRESULT Next(ULONG count, IInfoObject** object, ULONG* fetched) override;
    HRESULT Add(IDispatch* plugin, IInfoObject** object) override;
    States& ObjectStates() override { return states_; }
    Connection& Owner() override { return *connection_; }

  private:
    HRESULT objectAt(size_t index, IInfoObject** object);

    std::shared_ptr<Connection> connection_;
    States states_;
    // Index of the state Next hands out next. It starts at 0, the first state, and each list keeps
    // its own, so successive Next calls walk through the list.
    size_t cursor_ = 0;
};

// A list of the states with the connection, ready to hand out.
HRESULT MakeObjectList(std::shared_ptr<Connection> connection, States states, IInfoObjectList** list);

// One object's view over a shared state. It answers IInfoObject and IReportInfoObject, each
// through its own dispatch table.
class CInfoObject : public com::ModuleObjectRoot,
                    public com::DispatchImpl<IInfoObject, tables::infoObject>,
                    public com::DispatchImpl<IReportInfoObject, tables::reportInfoObject>
{
  public:
    CInfoObject(std::shared_ptr<Connection> connection, CComPtr<IInfoObjectList> list,
                std::shared_ptr<ObjectState> state)
        : connection_(std::move(connection)), list_(std::move(list)), state_(std::move(state))
    {
    }
    // Report objects also answer IReportInfoObject.
    void* FindInterface(REFIID iid);

    HRESULT GetProperty(BSTR name, VARIANT* value) override;
    HRESULT SetProperty(BSTR name, VARIANT value) override;
    HRESULT GetId(LONG* id) override;
    HRESULT GetParentId(LONG* id) override;
    HRESULT GetTitle(BSTR* title) override;
    HRESULT SetTitle(BSTR title) override;
    HRESULT GetCuid(BSTR* cuid) override;
    HRESULT GetProgId(BSTR* progId) override;
    HRESULT GetPluginObject(LONG reserved, IDispatch** object) override;
    HRESULT GetOwnerList(IInfoObjectList** list) override;
    HRESULT SetParent(LONG reserved, LONG position, VARIANT parentId) override;
    HRESULT GetFiles(IInfoObjectFiles** files) override;
    HRESULT GetRights(IInfoObjectRights** rights) override;

    HRESULT SetRefreshOption(VARIANT_BOOL refresh) override;
    HRESULT ApplyRefreshOption() override;
    HRESULT RefreshProperties() override;

  private:
    std::shared_ptr<Connection> connection_;
    CComPtr<IInfoObjectList> list_;
    // Shared with the list and with every file set and file made for this object.
    std::shared_ptr<ObjectState> state_;
};

// Holds only a connection and an object id, with no state or list, so it can answer only by that
// id and the connection, never by edits held in a state.
class CInfoObjectRights : public com::ModuleObjectRoot,
                          public com::DispatchImpl<IInfoObjectRights, tables::infoObjectRights>
{
  public:
    CInfoObjectRights(std::shared_ptr<Connection> connection, uint32_t id)
        : connection_(std::move(connection)), id_(id)
    {
    }
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CInfoObjectRights, IInfoObjectRights, com::Via<IDispatch, IInfoObjectRights>>(this,
                                                                                                         iid);
    }
    HRESULT HasRight(LONG right, VARIANT_BOOL* granted) override;

  private:
    std::shared_ptr<Connection> connection_;
    // Same 32-bit width as the parent id a state keeps.
    uint32_t id_;
};

// Works on the same state as its object, so files staged here go into that state's addedFiles.
class CInfoObjectFiles : public com::ModuleObjectRoot,
                         public com::DispatchImpl<IInfoObjectFiles, tables::infoObjectFiles>
{
  public:
    CInfoObjectFiles(std::shared_ptr<Connection> connection, CComPtr<IInfoObjectList> list,
                     std::shared_ptr<ObjectState> state)
        : connection_(std::move(connection)), list_(std::move(list)), state_(std::move(state))
    {
    }
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CInfoObjectFiles, IInfoObjectFiles, com::Via<IDispatch, IInfoObjectFiles>>(this,
                                                                                                      iid);
    }
    // Stored files and those added since the last commit.
    HRESULT get_Count(LONG* count) override;
    // Stored files only: an added file is reachable once committed.
    HRESULT Item(VARIANT index, IInfoObjectFile** file) override;
    // The source is anything StageSource accepts: a path given as text, or a one-dimensional byte
    // array.
    HRESULT Add(VARIANT source, LONG kind, VARIANT reserved) override;

  private:
    std::shared_ptr<Connection> connection_;
    CComPtr<IInfoObjectList> list_;
    std::shared_ptr<ObjectState> state_;
};

// Names one stored file by fileId_, sharing the object's state and holding its list like the other
// views.
class CInfoObjectFile : public com::ModuleObjectRoot,
                        public com::DispatchImpl<IInfoObjectFile, tables::infoObjectFile>
{
  public:
    CInfoObjectFile(std::shared_ptr<Connection> connection, CComPtr<IInfoObjectList> list,
                    std::shared_ptr<ObjectState> state, uint64_t fileId)
        : connection_(std::move(connection)), list_(std::move(list)), state_(std::move(state)),
          fileId_(fileId)
    {
    }
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CInfoObjectFile, IInfoObjectFile, com::Via<IDispatch, IInfoObjectFile>>(this, iid);
    }
    HRESULT CopyTo(VARIANT path) override;
    HRESULT Replace(VARIANT source, VARIANT reserved) override;

  private:
    std::shared_ptr<Connection> connection_;
    CComPtr<IInfoObjectList> list_;
    std::shared_ptr<ObjectState> state_;
    // Has the same type as the keys of replacedFiles.
    uint64_t fileId_;
};

// Makes a `T` and hands out interface `I` of it.
template <class T, class I, class... Args> HRESULT MakeObject(I** result, Args&&... args)
{
    // A null result fails with E_POINTER before anything is made.
    if (!result)
        return E_POINTER;
    *result = nullptr;
    com::Object<T>* made = nullptr;
    if (const HRESULT hr = com::Object<T>::Make(&made, std::forward<Args>(args)...); FAILED(hr))
        return hr;
    return made->QueryInterface(I::iid, reinterpret_cast<void**>(result));
}

} // namespace repository
