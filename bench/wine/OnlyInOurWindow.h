#pragma once

namespace km::bench {

// What the option of remapping only in the program's window costs a press, in process: a key
// sent into the input thread's hook as another program sends it, to its arrival at a window of
// ours in front, for the remapped J (answered with C) and an unmapped U, the option off beside
// on. Prints one table. `scale` divides the repetitions (1 for a full run).
void runOnlyInOurWindow(int scale);

}  // namespace km::bench
