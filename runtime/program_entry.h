// What each program gives the runtime's process entry: its body.
#pragma once

// Defined by each program. The runtime owns the process entry: it runs the
// body, ends with status 0 when the body returns, and turns any error the body
// raises into one report and status 1.
void ProgramMain();
