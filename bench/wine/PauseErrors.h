#pragma once

namespace km::bench {

// The input thread's timer: each sendKeys call's moment minus the moment the sequence plans for
// it, keys dropped before SendInput. Prints one table. `scale` divides the repetitions (1 for a
// full run).
void runPauseErrors(int scale);

}  // namespace km::bench
