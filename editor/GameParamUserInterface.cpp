/*
 * Turns the game type's parameter descriptions into menu items and writes the edited values back
 * when the player leaves. A map from parameter key to item outlives each rebuild: buildMenu()
 * makes an item only for a key the map lacks, so an edit survives while the list around it is
 * replaced. onActivate() must run before onEscape(), since it records the header and file name
 * that onEscape() compares with. The class-name list sets the order for the display names, the ids
 * and the toggle's positions.
 */
#include "editor/GameParamUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/platform/Cursor.h"
#include "client/screen/UIManager.h"
#include "core/StringUtils.h"
#include "editor/EditorDocument.h"
#include "editor/EditorUserInterface.h"
#include "multiplayer/ClientGame.h"
#include "net/NetClassRep.h"

#include <limits>

namespace Orv {

namespace {

// In milliseconds: the text is opaque for the first 3000 and fades over the last 1000 (see
// renderExtras()).
constexpr U32 ErrorMessageMs = 4000;

struct GameTypeNames {
   std::vector<std::string> displayNames;
   std::vector<GameTypeId> ids;
};

// Made on first use from the game types themselves, as the level loader makes them.
const GameTypeNames &gameTypeNames()
{
   static GameTypeNames names;
   if(names.displayNames.empty()) {
      // An object of each class is made just to ask its name and id, then deleted. A class that
      // gives no GameType still gets an entry, its class name with id -1, so that later positions
      // do not shift against the class names.
      for(const char *className : GameParamUserInterface::getGameTypeClassNames()) {
         Wexor::Object *object = Wexor::NetClassRep::createByName(className);
         GameType *gameType = dynamic_cast<GameType *>(object);
         names.displayNames.push_back(gameType ? gameType->getGameTypeName() : className);
         names.ids.push_back(gameType ? gameType->getGameTypeId() : GameTypeId(-1));
         delete object;
      }
   }
   return names;
}

}  // namespace

GameParamUserInterface::GameParamUserInterface(UIManager *manager) : MenuUserInterface(manager, "Game Parameters Menu")
{
   setScreenId(ScreenId::GameParamScreen);
   setSubtitle("");
   mItemsPerPage = std::numeric_limits<S32>::max();
}

GameParamUserInterface::~GameParamUserInterface()
{
   mParameterItems.clear();
   mLevelHeaderOnEntry.clear();
}

EditorDocument &GameParamUserInterface::getDocument() const
{
   return getUIManager()->getScreen<EditorUserInterface>()->getDocument();
}

const std::vector<const char *> &GameParamUserInterface::getGameTypeClassNames()
{
   static const std::vector<const char *> names = {
      "GameType",       "CTFGameType",      "CoreGameType",   "HTFGameType",         "NexusGameType",
      "RabbitGameType", "RetrieveGameType", "SoccerGameType", "ZoneControlGameType",
   };
   return names;
}

const std::vector<std::string> &GameParamUserInterface::getGameTypeDisplayNames()
{
   return gameTypeNames().displayNames;
}

S32 GameParamUserInterface::getGameTypeIndex(const char *className)
{
   const std::vector<const char *> &names = getGameTypeClassNames();
   // The null test in the loop condition makes a null name give -1 before a std::string is built
   // from it.
   for(S32 i = 0; className && i < S32(names.size()); i++)
      if(std::string(className) == names[size_t(i)])
         return i;
   return -1;
}

MenuItem *GameParamUserInterface::makeMenuItem(const GameParameterItem &d)
{
   switch(d.kind) {
      case GameParameterItem::Kind::TextEntry:
         return new TextEntryMenuItem(d.label, d.text, d.emptyText, d.helpText, d.maxLength);
      case GameParameterItem::Kind::TimeCounter:
         return new TimeCounterMenuItem(d.label, d.value, d.zeroText, d.helpText, d.step);
      case GameParameterItem::Kind::TimeCounterSeconds:
         return new TimeCounterMenuItemSeconds(d.label, d.value, d.zeroText, d.helpText, d.step);
      case GameParameterItem::Kind::Counter:
         return new CounterMenuItem(d.label, d.value, d.step, d.minValue, d.maxValue, d.units, d.zeroText, d.helpText);
      case GameParameterItem::Kind::YesNo: return new YesNoMenuItem(d.label, U8(d.value ? 1 : 0), d.helpText);
   }
   // Reached only by a kind outside the cases above; the caller still gets an item it can put in
   // the list.
   return new MenuItem(d.label, nullptr, d.helpText);
}

GameParameterItem GameParamUserInterface::editedValue(const ParameterItem &parameter)
{
   // Starting from a copy of the description keeps its label, limits and texts; only the member
   // that holds the value for this kind is replaced.
   GameParameterItem value = parameter.description;
   if(value.kind == GameParameterItem::Kind::TextEntry)
      value.text = parameter.item->getValue();
   else
      value.value = parameter.item->getIntValue();
   return value;
}

void GameParamUserInterface::onActivate()
{
   // The menu base's activation is left out: the selection stays where the player left it.
   shipInputBlocked = true;
   mErrorText.clear();
   mErrorTimer.clear();
   // Dropping the current type's keys makes buildMenu() read them afresh from the level. Keys that
   // only other types use stay in the map with their earlier edits.
   if(GameType *gameType = Orv::getGameType(getGame()))
      for(const std::string &key : gameType->getGameParameterKeys())
         mParameterItems.erase(key);
   buildMenu();
   // Item edits reach the game type only in onEscape(), but changeGameType() acts at once. The
   // header has to be remembered here, before either can happen, for the comparison on leaving to
   // notice both.
   mLevelHeaderOnEntry = getGame() ? getGame()->toLevelCode() : std::string();
   // Taken from the item, not from the document, so that onEscape() compares two texts of the same
   // form, both without the extension.
   mFileNameOnEntry = getMenuItemCount() > 1 ? getMenuItem(1)->getValue() : std::string();
   setCursor(CursorKind::Blank);
}

void GameParamUserInterface::buildMenu()
{
   const std::vector<std::string> &displayNames = getGameTypeDisplayNames();
   // The game-type item rebuilds the list from inside its own key handling: the old items live
   // until the next build.
   mRetiredItems = mMenuItems;
   clearMenuItems();

   GameType *gameType = Orv::getGameType(getGame());
   // Stays 0 when there is no game type or its id is not in the list, so the toggle then starts at
   // the first entry.
   S32 current = 0;
   const std::vector<GameTypeId> &ids = gameTypeNames().ids;
   for(S32 i = 0; gameType && i < S32(ids.size()); i++)
      if(ids[size_t(i)] == gameType->getGameTypeId())
         current = i;
   addMenuItem(new ToggleMenuItem(
      "Game Type:", current, true, [this](ClientGame *, U32 index) { changeGameType(S32(index)); },
      gameType ? gameType->getInstructionString() : "", KeyUnknown, KeyUnknown, displayNames));

   TextEntryMenuItem *fileName = new TextEntryMenuItem("Filename:", stripExtension(getDocument().getLevelFileName()),
                                                       "", "File where this level is stored", 128);
   fileName->setCharFilter(LineEditorFilter::FileNameChars);
   // Must stay the second item: onActivate() and onEscape() read the file name from index 1, and a
   // refused name selects that index.
   addMenuItem(fileName);

   if(!gameType)
      return;
   for(const std::string &key : gameType->getGameParameterKeys()) {
      // The lookup is by key alone, so an item made for one game type is shown again for another
      // that has the same key, with the player's edit in it.
      auto found = mParameterItems.find(key);
      if(found == mParameterItems.end()) {
         GameParameterItem description;
         // A key the type makes no item for enters neither the list nor the map, and onEscape()
         // passes over it in turn.
         if(!gameType->makeParameterMenuItem(key, description))
            continue;
         // The map's own reference keeps the item alive when clearMenuItems() empties the list.
         ParameterItem parameter{Wexor::RefPtr<MenuItem>(makeMenuItem(description)), description};
         found = mParameterItems.emplace(key, parameter).first;
      }
      addMenuItem(found->second.item.getPointer());
   }
}

void GameParamUserInterface::changeGameType(S32 index)
{
   ClientGame *game = getGame();
   const std::vector<const char *> &names = getGameTypeClassNames();
   if(!game || index < 0 || index >= S32(names.size()))
      return;
   Wexor::Object *object = Wexor::NetClassRep::createByName(names[size_t(index)]);
   GameType *created = dynamic_cast<GameType *>(object);
   if(!created) {
      // The class was made but is no GameType, or nothing was made; deleting null does nothing.
      // The level keeps its present type.
      delete object;
      return;
   }
   // The editor's own game type is replaced; one that came from a server is not the editor's.
   GameRules *old = game->getGameType();
   created->addToGame(game, nullptr);
   // Deleted only after the new type has been added, so the old one stays alive during the
   // exchange.
   if(old && old != created && !old->isGhost())
      delete old;
   buildMenu();
}

void GameParamUserInterface::onEscape()
{
   ClientGame *game = getGame();
   EditorDocument &document = getDocument();

   const std::string fileName = getMenuItemCount() > 1 ? getMenuItem(1)->getValue() : std::string();
   // Tested before anything is applied, so a refusal leaves the document and the parameters
   // untouched. An unchanged name may hold a '.': a level opened as "a.b" can still be left with
   // Esc.
   if(fileName != mFileNameOnEntry && fileName.find('.') != std::string::npos) {
      mErrorText = DotInFileName;
      mErrorTimer.reset(ErrorMessageMs);
      setSelectedIndex(1);
      return;
   }
   if(fileName != mFileNameOnEntry)
      document.setLevelFileName(fileName);

   // Has to come before the header comparison below, which can see the edits only once they are in
   // the game type.
   if(GameType *gameType = Orv::getGameType(game))
      for(const std::string &key : gameType->getGameParameterKeys()) {
         auto found = mParameterItems.find(key);
         if(found != mParameterItems.end())
            gameType->saveParameterMenuItem(editedValue(found->second), key);
      }

   if(game && game->toLevelCode() != mLevelHeaderOnEntry) {
      // Not undoable: the level is marked unsaved, and the dock follows a new game type.
      document.markChangedNotUndoable();
      document.populateDock(EditorUserInterface::canvasWidth());
      document.validateLevel();
   }
   getUIManager()->returnToPreviousScreen();
}

void GameParamUserInterface::idle(U32 timeDelta)
{
   MenuUserInterface::idle(timeDelta);
   if(mErrorTimer.update(timeDelta))
      mErrorText.clear();
}

void GameParamUserInterface::renderExtras()
{
   if(mErrorText.empty() || mErrorTimer.getCurrent() == 0)
      return;
   const U32 left = mErrorTimer.getCurrent();
   // Alpha falls in a straight line over the last second: 250 ms left gives 0.25.
   setColor(Colors::red, left >= 1000 ? 1.0f : F32(left) / 1000);
   drawCenteredString(gScreenInfo.getGameCanvasHeight() - vertMargin - 110, 18, mErrorText.c_str());
}

}  // namespace Orv
