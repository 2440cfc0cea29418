// The master server's answers for the screens outside a game: the main menu's message of the day
// and upgrade notice, the server browser's list, the lobby chat and the high scores. The screens
// (ui/) implement it and the client shell attaches it to its client game
// (ClientGame::setLobbyListener); a client game without one drops the answers.
#pragma once

#include "net/Address.h"

#include <string>
#include <vector>

namespace Orv {

class LobbyListener {
public:
   virtual ~LobbyListener() = default;

   /// The main menu's message of the day (at most 256 characters); its scrolling restarts.
   virtual void setMessageOfTheDay(const std::string &message) { (void)message; }
   /// The main menu's outdated-version notice (shown once when needed).
   virtual void setNeedToUpgrade(bool needsUpgrade) { (void)needsUpgrade; }
   /// The whole answer of one server query (the browser's list from the master).
   virtual void gotServerListFromMaster(const std::vector<Wexor::Address> &servers) { (void)servers; }
   /// A line of the lobby chat (a private one was addressed to this player only).
   virtual void onGlobalChatMessage(const std::string &sender, bool isPrivate, const std::string &message)
   {
      (void)sender, (void)isPrivate, (void)message;
   }
   /// The lobby chat's player list replaced; a player joining and leaving it.
   virtual void setPlayersInGlobalChat(const std::vector<std::string> &names) { (void)names; }
   virtual void onPlayerJoinedGlobalChat(const std::string &name) { (void)name; }
   virtual void onPlayerLeftGlobalChat(const std::string &name) { (void)name; }
   /// The high-scores screen's groups, names and scores.
   virtual void gotHighScores(const std::vector<std::string> &groupNames, const std::vector<std::string> &names,
                              const std::vector<std::string> &scores)
   {
      (void)groupNames, (void)names, (void)scores;
   }
};

}  // namespace Orv
