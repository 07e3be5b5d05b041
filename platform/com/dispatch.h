// Late binding over hand-written type tables. Each dual interface gets a table of its
// members (name, dispid, kind, parameters with type and in/out/optional/retval flags) and
// one generic IDispatch serves them all: names to ids, argument order, named arguments,
// missing optional arguments, coercion to the declared types, DISP_E_* results and
// EXCEPINFO from the thread's error information.
//
//     constexpr com::dispatch::Param addParams[] = {
//         {u"a", VT_I4, In}, {u"b", VT_I4, In | Optional}, {u"sum", VT_I4, Out | Retval}};
//     constexpr com::dispatch::Member counterMembers[] = {
//         {u"Add", 1, Method, addParams, com::dispatch::ThunkOf<&ICounter::Add>},
//     };
//     constexpr com::dispatch::InterfaceTable counterTable{ICounter::iid, u"ICounter", counterMembers};
//     class Counter : ..., public com::DispatchImpl<ICounter, counterTable> { ... };
#pragma once

#include "com/client_calls.h"
#include "com/client_query.h"
#include "com/error_info.h"
#include "com/interfaces.h"

#include <cstring>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

namespace com::dispatch
{

enum ParamFlag : unsigned { In = 1, Out = 2, Optional = 4, Retval = 8 };

struct Param {
    const char16_t* name;
    VARTYPE type; // VT_VARIANT for any value
    unsigned flags;
};

enum Kind : WORD {
    Method = DISPATCH_METHOD,
    PropGet = DISPATCH_PROPERTYGET,
    PropPut = DISPATCH_PROPERTYPUT,
    PropPutRef = DISPATCH_PROPERTYPUTREF,
};

// Calls the member on `self` (the interface) with one VARIANT per parameter in declared
// order: in-parameters hold the declared type, out-parameters and the retval point
// (VT_BYREF) at their storage.
using Thunk = HRESULT (*)(void* self, VARIANT* arguments);

struct Member {
    const char16_t* name;
    DISPID id;
    Kind kind;
    std::span<const Param> params;
    Thunk call;
};

struct InterfaceTable {
    IID iid;
    const char16_t* name;
    std::span<const Member> members;
};

HRESULT GetIDsOfNames(const InterfaceTable& table, LPOLESTR* names, UINT count, DISPID* ids);
// Every argument of a call checked before anything reads or copies it: an array that is not
// sound (com::CheckVariantArray) refuses the call with E_INVALIDARG (DISP_E_BADVARTYPE for an
// element type no array here holds), its index in rgvarg going to `argumentError`. A call
// that states arguments without giving them, or more named ones than it has, is refused
// the same way.
HRESULT CheckArguments(const DISPPARAMS& params, UINT* argumentError);
// Calls the member `id` of `table` on `self`. A by-reference argument is the member's to write
// only through storage of the call's own: the caller's variable takes the written value when
// the member succeeds (its old content released once, after every such variable holds its new
// value) and is left exactly as it was when the member fails. A failure's EXCEPINFO (or, without one, the thread's error information) is the
// member's own, read before anything the call lets go of can run a client's code.
HRESULT Invoke(const InterfaceTable& table, void* self, DISPID id, WORD flags, DISPPARAMS* params,
               VARIANT* result, EXCEPINFO* exception, UINT* argumentError);

namespace detail
{
template <class A> A argument(VARIANT& v)
{
    if constexpr (std::is_same_v<A, VARIANT>) {
        return v;
    } else if constexpr (std::is_same_v<A, BSTR> || std::is_same_v<A, IUnknown*> ||
                         std::is_same_v<A, IDispatch*>) {
        A value;
        std::memcpy(&value, &v.llVal, sizeof value);
        return value;
    } else if constexpr (std::is_pointer_v<A>) {
        return static_cast<A>(v.byref);
    } else {
        static_assert(std::is_trivially_copyable_v<A> && sizeof(A) <= 8);
        A value;
        std::memcpy(&value, &v.llVal, sizeof value);
        return value;
    }
}

// An in-parameter as the member takes it. One of an interface type other than IUnknown and
// IDispatch arrives as an object and is asked for that interface for the call: null stays
// null, an object without it is a type mismatch.
template <class A> class Argument
{
  public:
    HRESULT take(VARIANT& v)
    {
        value_ = argument<A>(v);
        return S_OK;
    }
    A get() const { return value_; }

  private:
    A value_{};
};

template <class A>
requires(std::is_pointer_v<A>&& std::is_base_of_v<IUnknown, std::remove_pointer_t<A>> &&
         !std::is_same_v<A, IUnknown*> && !std::is_same_v<A, IDispatch*>) class Argument<A>
{
  public:
    Argument() = default;
    Argument(const Argument&) = delete;
    Argument& operator=(const Argument&) = delete;
    ~Argument()
    {
        if (value_)
            value_->Release();
    }
    HRESULT take(VARIANT& v)
    {
        IUnknown* object = argument<IUnknown*>(v);
        // An object given must be of the wanted type; one that claims to be and gives no
        // pointer is not, rather than passing as no object.
        if (object &&
            FAILED(QueryClient(object, std::remove_pointer_t<A>::iid, reinterpret_cast<void**>(&value_))))
            return DISP_E_TYPEMISMATCH;
        return S_OK;
    }
    A get() const { return value_; }

  private:
    A value_ = nullptr;
};

// The error information a failed member left, held aside while the call lets go of the
// interfaces it asked its arguments for (a client's Release may set or clear the thread's
// error) and put back after.
class HeldErrorInfo
{
  public:
    explicit HeldErrorInfo(HRESULT hr)
    {
        if (FAILED(hr))
            GetErrorInfo(0, &info_);
    }
    HeldErrorInfo(const HeldErrorInfo&) = delete;
    HeldErrorInfo& operator=(const HeldErrorInfo&) = delete;
    ~HeldErrorInfo()
    {
        if (info_) {
            SetErrorInfo(0, info_);
            info_->Release();
        }
    }

  private:
    IErrorInfo* info_ = nullptr;
};

template <auto Method> struct ThunkFor;

template <class I, class... A, HRESULT (I::*Method)(A...)> struct ThunkFor<Method> {
    static HRESULT call(void* self, VARIANT* arguments)
    {
        return invoke(static_cast<I*>(self), arguments, std::index_sequence_for<A...>{});
    }
    template <size_t... K>
    static HRESULT invoke(I* self, [[maybe_unused]] VARIANT* arguments, std::index_sequence<K...>)
    {
        std::optional<std::tuple<Argument<A>...>> taken(std::in_place);
        HRESULT hr = S_OK;
        ((SUCCEEDED(hr) ? hr = std::get<K>(*taken).take(arguments[K]) : hr), ...);
        if (FAILED(hr))
            return hr;
        hr = (self->*Method)(std::get<K>(*taken).get()...);
        const HeldErrorInfo held(hr);
        taken.reset();
        return hr;
    }
};
} // namespace detail

// The thunk of an interface method: `ThunkOf<&IFoo::Bar>`.
template <auto Method> inline constexpr Thunk ThunkOf = &detail::ThunkFor<Method>::call;

} // namespace com::dispatch

namespace com
{
// The IDispatch part of a dual interface `I`, served from `Table`.
template <class I, const dispatch::InterfaceTable& Table> class DispatchImpl : public I
{
  public:
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return dispatch::GetIDsOfNames(Table, names, count, ids);
    }
    // Arguments are clients' values: converting and letting them go runs their objects' code,
    // which may drop the object's last reference or set the thread's error (CallingClients).
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override
    {
        return CallingClients(static_cast<I*>(this), [&] {
            return dispatch::Invoke(Table, static_cast<I*>(this), id, flags, params, result, exception,
                                    argumentError);
        });
    }
};
} // namespace com
