// A full-screen boxed message: a title, nine body lines and an instruction line. The error
// screen and the yes/no question derive from it; a caller resets the screen, fills its texts and
// activates it with push-current, so that leaving it returns to the caller's screen.
#pragma once

#include "client/screen/UserInterface.h"

#include <string>

namespace Orv {

class AbstractMessageUserInterface : public UserInterface {
public:
   static constexpr S32 MessageLines = 9;

   explicit AbstractMessageUserInterface(UIManager *manager);

   /// Draws the screen below it on the back-stack (when it is not itself the last entry), then
   /// the box: style 0 the sized dark red box, style 1 the fixed blue one.
   void render() override;

   /// Style 0; the screens below set their own texts.
   virtual void reset();

   void setTitle(const std::string &title) { mTitle = title; }
   void setInstructions(const std::string &instructions) { mInstructions = instructions; }
   /// Line 1..9 from the top (other numbers are ignored); empty lines keep their place.
   void setMessage(S32 line, const std::string &text);
   void setStyle(S32 style) { mStyle = style; }

   const std::string &getTitle() const { return mTitle; }
   const std::string &getInstructions() const { return mInstructions; }
   const std::string &getMessage(S32 line) const;
   S32 getStyle() const { return mStyle; }

protected:
   void clearMessages();

private:
   std::string mTitle;
   std::string mInstructions;
   std::string mMessage[MessageLines];
   S32 mStyle = 0;
};

}  // namespace Orv
