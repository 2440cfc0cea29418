/*
 * Holds the texts of a boxed message and draws them over the screen beneath. Line numbers from
 * callers count from 1 and are shifted to array indices here.
 */
#include "client/screen/AbstractMessageUserInterface.h"

#include "client/screen/UIManager.h"

namespace Orv {

AbstractMessageUserInterface::AbstractMessageUserInterface(UIManager *manager) : UserInterface(manager) {}

void AbstractMessageUserInterface::reset()
{
   // Texts stay as they were; derived screens clear or replace them in their own reset.
   mStyle = 0;
}

void AbstractMessageUserInterface::setMessage(S32 line, const std::string &text)
{
   if(line >= 1 && line <= MessageLines)
      mMessage[line - 1] = text;
}

const std::string &AbstractMessageUserInterface::getMessage(S32 line) const
{
   // A static empty string, so the returned reference stays valid for a bad line number.
   static const std::string none;
   return line >= 1 && line <= MessageLines ? mMessage[line - 1] : none;
}

void AbstractMessageUserInterface::clearMessages()
{
   for(std::string &line : mMessage)
      line.clear();
}

void AbstractMessageUserInterface::render()
{
   UIManager *manager = getUIManager();
   if(manager && (manager->getBackStack().empty() || manager->getBackStack().back() != this))
      manager->renderScreenBelow(this);

   if(mStyle == 1)
      renderFixedMessageBox(mTitle, mInstructions, mMessage);
   else
      renderMessageBox(mTitle, mInstructions, mMessage, MessageLines, 0, 1);
}

}  // namespace Orv
