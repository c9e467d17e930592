#pragma once

#include <windows.h>
// The COM headers need the base types first.
#include <ole2.h>

#include <string_view>
#include <utility>

namespace km::win32 {

// Owned COM and BSTR values, and what the browser pane's COM objects share.

template <typename Interface>
class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
        if (pointer_ != nullptr) pointer_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(pointer_, other.pointer_);
        return *this;
    }
    ~ComPtr() { reset(); }

    // Takes over a reference the caller already holds.
    static ComPtr adopt(Interface* pointer) {
        ComPtr owned;
        owned.pointer_ = pointer;
        return owned;
    }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    void reset() {
        if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
    }
    // For functions that return a new reference through an out parameter.
    void** put() {
        reset();
        return reinterpret_cast<void**>(&pointer_);
    }

    template <typename Other>
    ComPtr<Other> query(REFIID iid) const {
        ComPtr<Other> result;
        if (pointer_ != nullptr) pointer_->QueryInterface(iid, result.put());
        return result;
    }

  private:
    Interface* pointer_ = nullptr;
};

class Bstr {
  public:
    explicit Bstr(std::wstring_view text)
        : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(value_); }
    BSTR get() const { return value_; }

  private:
    BSTR value_;
};

// The IDispatch of an event sink: its source invokes it by DISPID and never asks for names or
// type information, so only Invoke is left to the sink.
class EventDispatch : public IDispatch {
  public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count != nullptr) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
};

// OLE wants a single-threaded apartment on the user-interface thread. The program normally
// set it up already; this only adds a reference, kept for the life of the process.
bool oleReady();

}  // namespace km::win32
