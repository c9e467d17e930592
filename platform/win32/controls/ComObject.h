#pragma once

#include <windows.h>
// IUnknown needs the base types first.
#include <unknwn.h>

namespace km::win32 {

// The reference counting and interface lookup shared by the COM objects this program hands out.
// An object starts with one reference (its creator's) and deletes itself when the last one goes.
// The derived class names which interface answers each IID; asking for any other gets
// E_NOINTERFACE.
template <typename... Interfaces>
class ComObject : public Interfaces... {
  public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) final {
        if (object == nullptr) return E_POINTER;
        *object = interfaceFor(iid);
        if (*object == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() final {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    STDMETHODIMP_(ULONG) Release() final {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

  protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    // The interface pointer that answers `iid` (cast from this object), or nullptr.
    virtual void* interfaceFor(REFIID iid) = 0;

  private:
    LONG references_ = 1;
};

}  // namespace km::win32
