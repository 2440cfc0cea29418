// The level editor's game-parameters menu ("Game Parameters Menu", GameParamScreen): the level's
// game type, its file name and every parameter the game type offers (name, description, credits,
// level generator, time, score, grid size, player counts, and the game type's own), with the
// level's values. Leaving with Esc applies them; the level is marked unsaved (not undoable) when
// its header changed. Edited values are kept by parameter key between visits and across a change
// of game type, so switching the type and back keeps them.
//
// Opening it (the editor's F3 key; the editor menu's LEVEL PARAMETERS):
//    manager->getScreen<GameParamUserInterface>()->activate();
// It edits the header of the editor screen's document (the EditorUserInterface the manager holds).
//
// The "Filename:" item takes only file-name characters (letters, digits, '_', as the level-name
// prompt); a changed name holding a '.' (possible only when the level's own name had one) is
// refused on Esc with a message, and the menu stays open.
#pragma once

#include "client/screen/MenuUserInterface.h"
#include "core/Timer.h"
#include "gametypes/GameType.h"

#include <map>
#include <string>
#include <vector>

namespace Orv {

class EditorDocument;

class GameParamUserInterface : public MenuUserInterface {
public:
   explicit GameParamUserInterface(UIManager *manager);
   ~GameParamUserInterface() override;

   /// Items of the current game type's parameters made afresh from its values, the list built,
   /// the header remembered. The selection stays where it was.
   void onActivate() override;
   S32 getTextSize(S32 itemSize) const override { return (void)itemSize, 18; }
   S32 getGap(S32 itemSize) const override { return (void)itemSize, 12; }
   /// Applies the file name and the parameters, marks the level unsaved when its header changed,
   /// and returns to the previous screen.
   void onEscape() override;
   void renderExtras() override;
   void idle(U32 timeDelta) override;

   /// "Game Type:", "Filename:", then the game type's parameter items in its order.
   void buildMenu();
   /// A new game type of that position in the class-name list becomes the level's; the list
   /// shows its parameters.
   void changeGameType(S32 index);

   /// The game-type class names ("GameType" .. "ZoneControlGameType") and their display names.
   static const std::vector<const char *> &getGameTypeClassNames();
   static const std::vector<std::string> &getGameTypeDisplayNames();
   /// The position of the class name in the list (exact comparison), or -1.
   static S32 getGameTypeIndex(const char *className);

   const std::string &getLevelHeaderOnEntry() const { return mLevelHeaderOnEntry; }
   const std::string &getErrorText() const { return mErrorText; }

   static constexpr const char *DotInFileName = "File names cannot contain a \".\" -- the name was not changed";

private:
   struct ParameterItem {
      Wexor::RefPtr<MenuItem> item;
      GameParameterItem description;
   };

   EditorDocument &getDocument() const;
   static MenuItem *makeMenuItem(const GameParameterItem &description);
   static GameParameterItem editedValue(const ParameterItem &parameter);

   std::string mLevelHeaderOnEntry;
   std::string mFileNameOnEntry;
   std::map<std::string, ParameterItem> mParameterItems;
   std::vector<Wexor::RefPtr<MenuItem>> mRetiredItems;
   std::string mErrorText;
   Timer mErrorTimer;
};

}  // namespace Orv
