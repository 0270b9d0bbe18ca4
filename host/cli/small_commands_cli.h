// The command lines of fxhost's smaller commands: info, demo and register.
#pragma once

#include "command.h"

namespace fxhost {

// "info": the module's queries, exports and defaults, or an image file's contents.
Command AddInfoCommand(CLI::App* app);
// "demo": the test charts and their results.
Command AddDemoCommand(CLI::App* app);
// "register": the module's DllRegisterServer and what it wrote.
Command AddRegisterCommand(CLI::App* app);

}  // namespace fxhost
