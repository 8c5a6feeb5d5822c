#include "Startup.h"

int main(int argc, char** argv)
{
    return RunDatacard(argc, argv);
}
