// The program: client, dedicated server and level editor in one executable.
#include "app/GameMain.h"
#include "ui/UiClientServices.h"

int main(int argc, char **argv)
{
   static Orv::UiClientServices clientServices;
   Orv::setClientServices(&clientServices);
   return Orv::runProgram(argc, argv);
}
