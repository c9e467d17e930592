#include "classic/ClassicApp.h"
#include "platform/Program.h"

int main() {
    return km::platform::runProgram(km::classic::runKeymapperClassic);
}
