// The program: client, dedicated server and level editor in one executable.
#include "app/GameMain.h"
#include "client/SdlClientServices.h"

int main(int argc, char **argv)
{
   static Orv::SdlClientServices clientServices;
   Orv::setClientServices(&clientServices);
   return Orv::runProgram(argc, argv);
}
