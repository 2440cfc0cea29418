// The program: client, dedicated server and level editor in one executable.
#include "app/GameMain.h"

int main(int argc, char **argv)
{
   return Orv::runProgram(argc, argv);
}
