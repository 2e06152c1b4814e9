#include "console.h"
#include "depth_first_visit.h"
#include "program_entry.h"

// Prints the order in which a depth-first walk from A reaches the nodes, then waits for Enter.
void ProgramMain()
{
    StartConsole();
    StartTraversal();
    DiscardInputLine();
}
