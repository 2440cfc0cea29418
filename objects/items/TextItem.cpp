#include "objects/items/TextItem.h"

#include "core/Canvas.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "core/StringUtils.h"
#include "core/StrokeFont.h"
#include "net/BitStream.h"
#include "objects/items/LineItem.h"
#include "objects/items/TextItemDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(TextItem, GameGroupMask, 0)

TextItem::TextItem()
{
   setObjectTypeNumber(TextItemType);
   setGhostable(true);
   mTeam = -1;
}

TextItem::TextItem(const TextItem &other) : PxObject(other), SimpleLine(other), mSize(other.mSize), mText(other.mText) {}

EditorObject *TextItem::clone() const
{
   return new TextItem(*this);
}

namespace {

F32 clampedSize(F32 size)
{
   // At most 10 gives 10, at least 255 gives 255 (a NaN from a bad word counts as the smallest).
   if(!(size > TextItem::MinTextSize))
      return TextItem::MinTextSize;
   return size > TextItem::MaxTextSize ? TextItem::MaxTextSize : size;
}

}  // namespace

void TextItem::setSize(F32 size)
{
   mSize = clampedSize(size);
}

void TextItem::setText(const std::string &text)
{
   mText = text.substr(0, MaxTextLength);
}

bool TextItem::processArguments(S32 argc, const char **argv, Game *game)
{
   if(argc < 7)
      return false;
   F32 gridSize = game->getGridSize();
   setTeam(atoi(argv[0]));
   Point start, direction;
   start.read(argv + 1);
   direction.read(argv + 3);
   setVert(0, start * gridSize);
   setVert(1, direction * gridSize);
   setSize(F32(atof(argv[5])));

   std::string text;
   for(S32 i = 6; i < argc; i++) {
      if(i > 6)
         text += " ";
      text += argv[i];
   }
   setText(text);
   updateExtent();
   return true;
}

std::string TextItem::toLevelCode(F32 gridSize) const
{
   // The reader keeps LevelLoader::MaxArgLen characters of a word and joins the words after the
   // size with single blanks: a longer text goes in pieces cut at blanks.
   std::string words;
   size_t start = 0;
   while(mText.size() - start > size_t(LevelLoader::MaxArgLen)) {
      size_t cut = mText.rfind(' ', start + LevelLoader::MaxArgLen);
      if(cut == std::string::npos || cut < start)
         break;  // a single word too long for a level line
      words += quoteIfNeeded(mText.substr(start, cut - start)) + " ";
      start = cut + 1;
   }
   words += quoteIfNeeded(mText.substr(start));
   return std::string(getNetClassRep()->getClassName()) + " " + intToString(mTeam) + " " + geomToString(gridSize) +
          " " + floatToString(mSize, 3) + " " + words;
}

F32 TextItem::getFittedSize() const
{
   F32 width = StrokeFont::getStringWidth(120, mText) * 0.008333334f;
   return width > 0 ? clampedSize(getVert(0).distanceTo(getVert(1)) / width) : mSize;
}

void TextItem::fitSize()
{
   mSize = getFittedSize();
   updateExtent();
}

void TextItem::updateExtent()
{
   Point start = getVert(0);
   Point dir = getVert(1) - start;
   dir.normalize();
   Point up(dir.y, -dir.x);   // screen y grows downward: "up" is to the left of the direction
   F32 length = 1.05f * StrokeFont::getStringWidth(mSize, mText);
   Point base = start - up * (0.35f * mSize);
   Point top = base + up * (1.35f * mSize);
   Rect extent(base, top);
   extent.unionPoint(base + dir * length);
   extent.unionPoint(top + dir * length);
   // The line's second point too: the editor finds a vertex to drag through the extent, and a
   // line may reach past its text (scaled, or written so by hand).
   extent.unionPoint(getVert(1));
   setExtent(extent);
}

U32 TextItem::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)updateMask, (void)update;
   getVert(0).write(stream);
   getVert(1).write(stream);
   stream->writeRangedU32(U32(mSize), 0, 255);
   writeTeam(stream);
   stream->writeString(mText.c_str(), U32(mText.size()));
   return 0;
}

void TextItem::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)update;
   Point start, direction;
   start.read(stream);
   direction.read(stream);
   setVert(0, start);
   setVert(1, direction);
   mSize = F32(stream->readRangedU32(0, 255));
   readTeam(stream);
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   mText = text;
   updateExtent();
}

void TextItem::onAddedToGame(Game *game)
{
   Parent::onAddedToGame(game);
   if(!isGhost())
      addToAlwaysInScopeList();
}

void TextItem::render()
{
   if(isDecorationVisible(getGame(), mTeam, true))
      getCanvas()->paint(TextItemDrawing{getVert(0), getVert(1), mSize, mText, getTeamColor(mTeam)});
}

void TextItem::onGeomChanging()
{
   // A vertex of the line is being dragged: the line is the text's size handle.
   Parent::onGeomChanging();
   fitSize();
}

void TextItem::onGeomChanged()
{
   // Moved, copied, pasted, mirrored, rotated or scaled as a whole, or added to the level: the
   // text keeps its size and only its box follows.
   updateExtent();
}

void TextItem::newObjectFromDock(F32 gridSize)
{
   mText = "Your text here";
   Parent::newObjectFromDock(gridSize);
   fitSize();
}

Color TextItem::getEditorRenderColor()
{
   return Color(0, 0, 1);
}

void TextItem::renderEditorItem()
{
   getCanvas()->paint(TextItemDrawing{getVert(0), getVert(1), mSize, mText, getTeamColor(mTeam)});
}

const char *TextItem::getEditorHelpString()
{
   return "Draws a bit of text on the map.  Visible only to team, or to all if neutral.";
}
const char *TextItem::getPrettyNamePlural() { return "Text Items"; }
const char *TextItem::getOnDockName() { return "TextItem"; }
const char *TextItem::getOnScreenName() { return "Text"; }
const char *TextItem::getInstructionMsg() { return "[Enter] to edit text"; }

bool TextItem::createAttributeMenu(EditorAttributeList &items)
{
   EditorAttribute text = EditorAttribute::textEntry("Text: ", MaxTextLength, "");
   text.editsLive = true;
   items = {text};
   return true;
}

void TextItem::startEditingAttrs(EditorAttributeList &items)
{
   if(!items.empty())
      items[0].text = mText;
}

void TextItem::doneEditingAttrs(const EditorAttributeList &items)
{
   if(items.empty())
      return;
   setText(items[0].text);
   fitSize();
}

}  // namespace Orv
