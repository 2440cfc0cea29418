/*
 * Draws a titled two-column table from an array that carries no length, walking it row by row
 * until an end row.
 */
#include "ui/HelpTable.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/screen/UserInterface.h"

namespace Orv {

void drawHelpTable(const std::string &message, const HelpTableRow *rows)
{
   const S32 m = UserInterface::horizMargin;
   // On a canvas 800 wide this is the margin plus 255.
   const S32 descriptionX = m + gScreenInfo.getGameCanvasWidth() / 4 + 55;
   setColor(Colors::green);
   UserInterface::drawString(m, 50, 18, message.c_str());
   setColor(Colors::yellow);
   UserInterface::drawString(m, 78, 20, "Command");
   UserInterface::drawString(descriptionX, 78, 20, "Description");
   setColor(Colors::gray70);
   drawHorizontalLine(m, 750, 104);

   S32 y = 109;
   // A null array or a null command ends the walk as well. The step of 26 is in the loop header,
   // so separators take a row too.
   for(const HelpTableRow *row = rows; row && row->command && row->command[0]; row++, y += 26) {
      if(row->command[0] == '-') {
         setColor(Colors::gray40);
         drawHorizontalLine(m, m + 335, y + 6);
         continue;
      }
      setColor(Colors::cyan);
      UserInterface::drawString(m, y, 16, row->command);
      setColor(Colors::white);
      UserInterface::drawString(descriptionX, y, 16, row->description);
   }
}

}  // namespace Orv
