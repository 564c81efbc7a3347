/*
 * Passes the arguments to ApplicationMain and returns its result as exit status.
 */
#include "application_main.h"

int main(int argc, char **argv)
{
    return ApplicationMain(argc, argv);
}
