#pragma once

#include <string>

#include "platform/Result.h"

namespace km::win32 {

// Without this per-program setting, the system's WebBrowser control renders every page in the
// oldest document mode; 11001 asks for the engine's newest mode, whatever the page declares.
inline constexpr wchar_t kBrowserEmulationKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
inline constexpr unsigned long kBrowserEmulationMode = 11001;

// Where the program notes, while it runs, which of its runs hold an emulation value they wrote
// (one value per program file name: the runs' process ids and start times) and which keys it
// had to create. This is what tells a value left by a crashed run from one the user set.
inline constexpr wchar_t kBrowserEmulationOwnersKey[] = L"Software\\keymapper\\BrowserEmulation";

// A run of a program, told apart from a later process that reuses its id.
struct ProcessIdentity {
    unsigned long id = 0;
    unsigned long long started = 0;  // creation time, in the system's 100 ns units
};

ProcessIdentity currentProcessIdentity();
bool isRunning(const ProcessIdentity& process);

// Both keys under the current user; tests point them elsewhere.
struct BrowserEmulationKeys {
    std::wstring emulation = kBrowserEmulationKey;
    std::wstring owners = kBrowserEmulationOwnersKey;
};

// One run's hold on the emulation value of one program file name. Acquiring writes the value
// when it is absent, or joins the runs of ours that wrote it; a value of anyone else's is left
// as it is and nothing is written. Releasing removes the value, the note and the keys the
// program created once no run of ours that needs them is left; values and keys that were
// there before are never touched. Runs that died without releasing count as gone, and what
// they left is cleared by the next run that acquires or releases. Copies of the program that
// run at once take turns through a mutex named after the notes' key.
class BrowserEmulationClaim {
  public:
    BrowserEmulationClaim(std::wstring fileName, ProcessIdentity owner,
                          BrowserEmulationKeys keys = {});
    ~BrowserEmulationClaim() { release(); }
    BrowserEmulationClaim(const BrowserEmulationClaim&) = delete;
    BrowserEmulationClaim& operator=(const BrowserEmulationClaim&) = delete;

    Status acquire();
    void release();
    // Whether this run holds the value (it wrote it, or shares what another run of ours wrote).
    bool holds() const { return holds_; }

  private:
    std::wstring fileName_;
    ProcessIdentity owner_;
    BrowserEmulationKeys keys_;
    bool holds_ = false;
};

// Acquires the setting for this program's file name, unless this process holds it already. It
// must happen before the first browser control of the process is created, since the engine
// reads it then.
Status ensureBrowserEmulation();

// Releases what ensureBrowserEmulation acquired: when the session ends (the process may be ended
// as soon as the window that was told returns) and on the program's way out, after its browser
// controls are gone. Does nothing when this process holds nothing, so both may call it.
void releaseBrowserEmulation();

}  // namespace km::win32
