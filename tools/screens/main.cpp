// velora-screens: renders the screens on the loopback service to PNG files
// (see ScreensProgram).
#include <iostream>

#include "Classes/ApplicationHooks.h"
#include "tools/screens/ScreensProgram.h"

int main(int argc, char** argv) {
    using velora::screens::ScreensProgram;
    const auto options = ScreensProgram::parse(argc, argv);
    if (!options) {
        std::cerr << ScreensProgram::kUsage << std::endl;
        return 2;
    }
    velora::app::ApplicationHooks::install();
    try {
        return ScreensProgram(*options).run();
    } catch (const std::exception& error) {
        std::cerr << "velora-screens: " << error.what() << std::endl;
        return 1;
    }
}
