// The program senkweg: prints the order in which a depth-first walk from A reaches the nodes, then waits.
#include "console.h"
#include "depth_first_visit.h"
#include "program_entry.h"

void ProgramMain()
{
    StartConsole();
    StartTraversal();
    DiscardInputLine();
}
