/* Writes the bytes of program_output.h to standard output in one call and ends. */
#include "program_output.h"

#include <unistd.h>

int main(void)
{
    return write(STDOUT_FILENO, ProgramOutput, sizeof ProgramOutput) == (ssize_t)sizeof ProgramOutput ? 0 : 1;
}
