#include "platform/win32/services/Win32Hotkeys.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/win32/Messages.h"

namespace km::win32 {
namespace {

// Any identifier of the application range; the probe registration lives only for one call.
constexpr int kProbeId = 0xBFFE;

// Identifiers are unique across every service of the run, so a stale one never matches.
HotkeyId gLastId = 0;

// One hook per thread serves every service of that thread; the system calls it on the thread
// that installed it, from whatever message loop that thread is running.
struct HookState {
    HHOOK hook = nullptr;
    std::vector<Win32Hotkeys*> services;  // those holding at least one registration
    std::set<DWORD> swallowedDowns;       // keys whose release must vanish as their press did
};
thread_local HookState tHook;

HWND toWindow(NativeHandle handle) {
    return reinterpret_cast<HWND>(handle.value);
}

bool isDown(int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

// The generic modifier a key stands for, 0 for the other keys.
platform::ModifierSet modifierOf(DWORD virtualKey) {
    switch (virtualKey) {
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT:
            return MOD_SHIFT;
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
            return MOD_CONTROL;
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
            return MOD_ALT;
        case VK_LWIN:
        case VK_RWIN:
            return MOD_WIN;
        default:
            return 0;
    }
}

// The modifiers held besides the key itself: like the system's hotkeys, a bare registration
// does not fire while Ctrl, Alt, Shift or Windows is held, but a modifier may be the hotkey.
platform::ModifierSet heldModifiersBesides(DWORD virtualKey) {
    platform::ModifierSet held = 0;
    if (isDown(VK_SHIFT)) held |= MOD_SHIFT;
    if (isDown(VK_CONTROL)) held |= MOD_CONTROL;
    if (isDown(VK_MENU)) held |= MOD_ALT;
    if (isDown(VK_LWIN) || isDown(VK_RWIN)) held |= MOD_WIN;
    return held & ~modifierOf(virtualKey);
}

// The hook reports left and right modifier keys; a registration may name the generic one.
bool sameKey(HotkeyValue registered, DWORD pressed) {
    if (registered == static_cast<HotkeyValue>(pressed)) return true;
    switch (registered) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
            return modifierOf(pressed) == modifierOf(static_cast<DWORD>(registered));
        default:
            return false;
    }
}

LRESULT CALLBACK keyboardHook(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        const auto& event = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        const bool injected = (event.flags & LLKHF_INJECTED) != 0;
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (!injected && down) {
            bool taken = false;
            for (Win32Hotkeys* service : std::vector(tHook.services))
                taken = service->takePhysicalKeyDown(event.vkCode) || taken;
            if (taken) {
                tHook.swallowedDowns.insert(event.vkCode);
                return 1;
            }
        } else if (!injected && tHook.swallowedDowns.erase(event.vkCode) != 0) {
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

bool attach(Win32Hotkeys* service) {
    if (tHook.hook == nullptr)
        tHook.hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHook, GetModuleHandleW(nullptr), 0);
    if (tHook.hook == nullptr) return false;
    if (std::find(tHook.services.begin(), tHook.services.end(), service) == tHook.services.end())
        tHook.services.push_back(service);
    return true;
}

void detach(Win32Hotkeys* service) {
    std::erase(tHook.services, service);
    if (tHook.services.empty() && tHook.hook != nullptr) {
        UnhookWindowsHookEx(tHook.hook);
        tHook.hook = nullptr;
        tHook.swallowedDowns.clear();
    }
}

bool heldByThisThread(platform::ModifierSet modifiers, HotkeyValue key) {
    return std::any_of(
        tHook.services.begin(), tHook.services.end(),
        [&](const Win32Hotkeys* service) { return service->holdsKey(modifiers, key); });
}

// Whether no program (this one included, through RegisterHotKey) holds the key.
bool systemHasKeyFree(HWND owner, platform::ModifierSet modifiers, HotkeyValue key) {
    if (!RegisterHotKey(owner, kProbeId, modifiers, static_cast<UINT>(key))) return false;
    UnregisterHotKey(owner, kProbeId);
    return true;
}

}  // namespace

Win32Hotkeys::~Win32Hotkeys() {
    detach(this);
}

HotkeyId Win32Hotkeys::registerHotkey(NativeHandle owner, NativeHandle receiver,
                                      platform::ModifierSet modifiers, HotkeyValue key) {
    if (key == 0 || heldByThisThread(modifiers, key)) return kNoHotkeyId;
    if (!systemHasKeyFree(toWindow(owner), modifiers, key)) return kNoHotkeyId;
    if (!attach(this)) return kNoHotkeyId;  // without the hook no press could ever be seen
    const HotkeyId id = ++gLastId;
    registrations_.emplace(id, Registration{toWindow(owner), toWindow(receiver), modifiers, key});
    return id;
}

void Win32Hotkeys::unregisterHotkey(NativeHandle owner, HotkeyId id) {
    const auto found = registrations_.find(id);
    if (found == registrations_.end() || found->second.owner != toWindow(owner)) return;
    registrations_.erase(found);
    if (registrations_.empty()) detach(this);
}

bool Win32Hotkeys::holdsKey(platform::ModifierSet modifiers, HotkeyValue key) const {
    return std::any_of(registrations_.begin(), registrations_.end(), [&](const auto& entry) {
        return entry.second.key == key && entry.second.modifiers == modifiers;
    });
}

bool Win32Hotkeys::takePhysicalKeyDown(DWORD virtualKey) {
    const platform::ModifierSet held = heldModifiersBesides(virtualKey);
    for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
        const Registration& registration = it->second;
        if (!sameKey(registration.key, virtualKey) || registration.modifiers != held) continue;
        // A system registration would have died with its owner window; so does ours.
        if (registration.owner != nullptr && !IsWindow(registration.owner)) {
            registrations_.erase(it);
            if (registrations_.empty()) detach(this);
            return false;
        }
        PostMessageW(registration.receiver, kHotkeyNotifyMessage, static_cast<WPARAM>(it->first),
                     0);
        return true;
    }
    return false;
}

}  // namespace km::win32
