#pragma once

#include <memory>

#include "platform/Window.h"

namespace km::win32 {

// Windows as Win32 windows, on the thread that creates this object.
class Win32WindowSystem final : public platform::WindowSystem {
  public:
    // Registers the window classes of the units and readies the common controls.
    Win32WindowSystem();

    std::unique_ptr<platform::Window> create(const platform::WindowSpec& spec,
                                             const platform::Window* owner) override;
    void run() override;
    void quit() override;
};

}  // namespace km::win32
