#pragma once

namespace km::bench {

// The first key a thread sends, against the first scan-code mapping a thread makes: prints one
// table. `scale` divides the repetitions (1 for a full run).
void runFirstKey(int scale);

}  // namespace km::bench
