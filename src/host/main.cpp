/*
 * Passes the command line to the host's run function and returns its result.
 */
#include "host/app.h"

int main(int argc, char **argv)
{
    return mirvane::host::run(argc, argv);
}
