#pragma once

namespace km::bench {

// Scheduling error of the Windows scheduler: each synthesis request's moment minus the moment
// the sequence asks for. Prints one table. `scale` divides the repetitions (1 for a full run).
void runPauseErrors(int scale);

}  // namespace km::bench
