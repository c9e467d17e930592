#include "classic/ClassicAddresses.h"
#include "classic/ClassicApp.h"
#include "platform/Program.h"

int main(int argc, char** argv) {
    return km::platform::runProgram(
        km::classic::runKeymapperClassic,
        {argc, argv, {km::classic::kOfficialGameSite, km::classic::kMakerGamePage}});
}
