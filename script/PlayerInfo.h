// The script view of a human player: made by the script host on first use and attached to the
// player's record (ClientRecord::setScriptProxy), which keeps it until the record goes. Marked
// defunct when the player leaves.
#pragma once

#include "script/LuaPlayerInfo.h"

#include "core/ClientRecord.h"
#include "net/Object.h"
#include "net/StringTable.h"

namespace Orv {

class PlayerInfo : public LuaPlayerInfo {
public:
   explicit PlayerInfo(ClientRecord *record);
   ~PlayerInfo() override;

   /// The player's name (the last one known once the record is gone).
   Wexor::S32 getName(lua_State *L) override;
   /// Nil when defunct or without a ship, else the ship's value.
   Wexor::S32 getShip(lua_State *L) override;
   /// The team plus 1.
   Wexor::S32 getTeamIndx(lua_State *L) override;
   Wexor::S32 getRating(lua_State *L) override;
   Wexor::S32 getScore(lua_State *L) override;
   /// False for a human (true only for a robot's record that has no robot view of its own).
   Wexor::S32 isRobot(lua_State *L) override;
   /// Nil: a human runs no script.
   Wexor::S32 getScriptName(lua_State *L) override;

   ClientRecord *getClientRecord() const { return mRecord; }

private:
   Wexor::SafePtr<ClientRecord> mRecord;
   Wexor::StringTableEntry mLastName;
};

}  // namespace Orv
