/*
 * Starts the checker, handing it the command line and the edition constant.
 */
#include "CheckerMain.h"

int main(int argc, char** argv)
{
    return check::RunChecker(argc, argv, BREVANT_CHECK_EDITION);
}
