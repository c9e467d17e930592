#pragma once

#include "platform/Result.h"

namespace km::win32 {

// Without this per-program setting, the system's WebBrowser control renders every page in the
// oldest document mode; 11001 asks for the engine's newest mode, whatever the page declares.
inline constexpr wchar_t kBrowserEmulationKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
inline constexpr unsigned long kBrowserEmulationMode = 11001;

// Writes the setting for this program's file name under the current user, once per process
// (later calls give the first call's result). It must happen before the first browser control
// of the process is created, since the engine reads it then.
Status ensureBrowserEmulation();

}  // namespace km::win32
