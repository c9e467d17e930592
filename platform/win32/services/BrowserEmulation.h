#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The lock that copies of the program take turns through while they read and write the notes.
inline constexpr wchar_t kBrowserEmulationLockName[] = L"Local\\keymapper-browser-emulation";

// A run of a program, told apart from a later process that reuses its id.
struct ProcessIdentity {
    unsigned long id = 0;
    unsigned long long started = 0;  // creation time, in the system's 100 ns units
};

ProcessIdentity currentProcessIdentity();

// What the system tells of the process that now has a noted run's id.
struct ProcessLookup {
    enum class Found { None, Opened, Refused };
    Found found = Found::None;
    bool exited = false;                        // when opened
    std::optional<unsigned long long> started;  // when its creation time could be read
    // When it was refused and its creation time is unknown: whether the process list could be
    // read, and the file name it gives for the id (none when the id is not in it).
    bool listRead = false;
    std::optional<std::wstring> imageName;
};

ProcessLookup lookUpProcess(unsigned long id);

// Whether the noted run of the program file `fileName` is still running, from what the system
// told of its id.
bool stillRunning(const ProcessIdentity& noted, const ProcessLookup& lookup,
                  std::wstring_view fileName);
bool isRunning(const ProcessIdentity& process, std::wstring_view fileName);

// Where the claim keeps its notes; under the current user. Tests point them elsewhere.
struct BrowserEmulationKeys {
    std::wstring emulation = kBrowserEmulationKey;
    std::wstring owners = kBrowserEmulationOwnersKey;
    std::wstring lock = kBrowserEmulationLockName;
    unsigned long lockWaitMs = 10000;
};

// The notes' lock, held while it lives: a named mutex that every copy of this user may open,
// elevated or not. held() is false when it could not be taken in time; nothing may then read or
// write the notes.
class NotesLock {
  public:
    NotesLock(const std::wstring& name, unsigned long waitMs);
    NotesLock(const NotesLock&) = delete;
    NotesLock& operator=(const NotesLock&) = delete;
    ~NotesLock();
    bool held() const { return owned_; }

  private:
    void* mutex_ = nullptr;
    bool owned_ = false;
};

// One run's hold on the emulation value of one program file name. Acquiring writes the value
// when it is absent, or joins the runs of ours that wrote it; a value of anyone else's is left
// as it is and nothing is written. Releasing removes the value, the note and the keys the
// program created once no run of ours that needs them is left; values and keys that were
// there before are never touched. Runs that died without releasing count as gone, and what
// they left is cleared by the next run that acquires or releases. Copies of the program that
// run at once take turns through the notes' lock; without it nothing is read or written (an
// acquire fails, a release leaves its note for the next run to clear).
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
