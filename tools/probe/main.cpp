// plaxor-probe: a headless client for tests and developers, on the real client game and game
// connection. It joins the server at ADDRESS and prints one line for every event it sees:
//
//   connected ADDRESS                    the connection is established
//   refused CODE: LINE | LINE ...        the server refused the connect request (the client's
//                                        error screen, its lines joined)
//   password asked                       the server wants a password (reason 15)
//   disconnected: LINE | LINE ...        the connection ended (the error screen's lines; empty
//                                        when the probe left by itself)
//   level NAME (GAMETYPE)                a level began (the game type's name and its long name)
//   team INDEX NAME                      a team of the level
//   joined NAME / left NAME              a player joined or left the game
//   message TEXT, error TEXT, chat TEXT  what the in-game message and chat areas show (server
//                                        messages, kills, votes, chat)
//   score NAME N / team score INDEX N    a score changed
//   game over                            the game ended
//   admin granted                        the server made this player an administrator (--admin)
//   kick sent NAME                       the kick (--kick) went out
//   master connected                     the connection to the master (--master) is up
//   motd TEXT                            the master's message of the day
//   servers ADDRESS ...                  the master's server list (asked once it is connected)
//   lobby NAME: TEXT, lobby private NAME: TEXT
//                                        a line of the master's lobby chat
//   lobby players NAME ..., lobby joined NAME, lobby left NAME
//                                        who is in the lobby chat
//   walls N                              at the end: the wall pieces the client holds
//   corrections N (M after input stopped; none in the last T ms)
//                                        at the end: control-state corrections received in all,
//                                        after the input stopped, and how long the connection ran
//                                        without one at its end
//
// Usage: plaxor-probe ADDRESS --name N [--password P] [--fly] [--fire] [--say TEXT]
//        [--command TEXT] [--admin P] [--kick NAME] [--loss F] [--lag MS] [--master ADDRESS]
//        [--lobby-say TEXT] [--seconds S]
//
//   --fly        flies a fixed pattern (a square: right, down, left, up, one second each) for the
//                first half of the run, then stops
//   --fire       holds the trigger for the first half of the run (aim: the flight direction, else
//                to the right)
//   --say TEXT   sends TEXT as global chat once the game has been joined
//   --command T  sends the slash command T (without the slash) once the game has been joined
//   --admin P    asks for administrator rights with the admin password P once joined
//   --kick NAME  once an administrator (--admin) and NAME is in the game, kicks NAME off the server
//   --loss F     loses the fraction F of its packets both ways; --lag MS delays them (test aids)
//   --master A   also connects to the master server at A, asks it for the server list (which
//                joins the lobby chat) and prints what the master sends
//   --lobby-say T  says T in the lobby chat once the server list has arrived
//   --seconds S  runs for S seconds (default 10), then leaves; exit code 0 when it stayed
//                connected to the end, else 1
#include "core/GameSettings.h"
#include "core/GridDatabase.h"
#include "core/MasterConnection.h"
#include "core/Move.h"
#include "core/ObjectTypes.h"
#include "core/Team.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"
#include "multiplayer/GameScreenSink.h"
#include "multiplayer/LobbyListener.h"
#include "multiplayer/ScreenNavigator.h"
#include "net/Address.h"
#include "net/Log.h"
#include "net/platform/Platform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

struct Options {
   std::string address;
   std::string name;
   std::string password;
   bool fly = false;
   bool fire = false;
   std::string say;
   std::string command;
   std::string adminPassword;
   std::string kick;
   std::string loss;
   std::string lag;
   std::string master;
   std::string lobbySay;
   U32 seconds = 10;
};

void usage()
{
   std::printf("Usage: plaxor-probe ADDRESS --name N [--password P] [--fly] [--fire] [--say TEXT] "
               "[--command TEXT] [--admin P] [--kick NAME] [--loss F] [--lag MS] [--master ADDRESS] [--lobby-say TEXT] "
               "[--seconds S]\n");
}

bool parseOptions(int argc, char **argv, Options &options)
{
   for(int i = 1; i < argc; i++) {
      std::string word = argv[i];
      auto value = [&](std::string &out) {
         if(i + 1 >= argc)
            return false;
         out = argv[++i];
         return true;
      };
      if(word == "--name") {
         if(!value(options.name))
            return false;
      }
      else if(word == "--password") {
         if(!value(options.password))
            return false;
      }
      else if(word == "--fly")
         options.fly = true;
      else if(word == "--fire")
         options.fire = true;
      else if(word == "--say") {
         if(!value(options.say))
            return false;
      }
      else if(word == "--command") {
         if(!value(options.command))
            return false;
      }
      else if(word == "--admin") {
         if(!value(options.adminPassword))
            return false;
      }
      else if(word == "--kick") {
         if(!value(options.kick))
            return false;
      }
      else if(word == "--loss") {
         if(!value(options.loss))
            return false;
      }
      else if(word == "--lag") {
         if(!value(options.lag))
            return false;
      }
      else if(word == "--master") {
         if(!value(options.master))
            return false;
      }
      else if(word == "--lobby-say") {
         if(!value(options.lobbySay))
            return false;
      }
      else if(word == "--seconds") {
         std::string text;
         if(!value(text))
            return false;
         char *end = nullptr;
         long seconds = std::strtol(text.c_str(), &end, 10);
         if(!end || *end || seconds < 1 || seconds > 3600)
            return false;
         options.seconds = U32(seconds);
      }
      else if(options.address.empty() && word.compare(0, 2, "--"))
         options.address = word;
      else
         return false;
   }
   return !options.address.empty() && !options.name.empty();
}

std::string joinLines(const std::vector<std::string> &lines)
{
   std::string text;
   for(const std::string &line : lines) {
      if(line.empty())
         continue;
      if(!text.empty())
         text += " | ";
      text += line;
   }
   return text;
}

/// The probe's screens: every line the client game would show is printed.
class ProbeServices : public GameScreenSink, public ScreenNavigator, public LobbyListener {
public:
   explicit ProbeServices(const Options &options) : mOptions(options) {}

   void displayMessage(const Color &, const std::string &text) override { print("message " + text); }
   void displayErrorMessage(const std::string &text) override { print("error " + text); }
   void displaySuccessMessage(const std::string &text) override { print("message " + text); }
   void displayChatMessage(const Color &, const std::string &text) override { print("chat " + text); }
   void showMessageBox(const std::string &title, const std::string &, const std::vector<std::string> &lines) override
   {
      lastBox = joinLines(lines);
      lastBoxTitle = title;
      boxShown = true;
   }
   void activateServerPasswordScreen(const Address &) override
   {
      print("password asked");
      passwordAsked = true;
   }
   std::string getServerPasswordText() const override { return mOptions.password; }

   // The master's answers.
   void setMessageOfTheDay(const std::string &message) override { print("motd " + message); }
   void gotServerListFromMaster(const std::vector<Address> &servers) override
   {
      std::string line = "servers";
      for(const Address &server : servers)
         line += " " + server.toString();
      print(line);
      serverListArrived = true;
   }
   void onGlobalChatMessage(const std::string &sender, bool isPrivate, const std::string &message) override
   {
      print(std::string("lobby ") + (isPrivate ? "private " : "") + sender + ": " + message);
   }
   void setPlayersInGlobalChat(const std::vector<std::string> &names) override
   {
      std::string line = "lobby players";
      for(const std::string &name : names)
         line += " " + name;
      print(line);
   }
   void onPlayerJoinedGlobalChat(const std::string &name) override { print("lobby joined " + name); }
   void onPlayerLeftGlobalChat(const std::string &name) override { print("lobby left " + name); }

   void buildMove(Move &move) override
   {
      if(!inputActive)
         return;
      if(mOptions.fly) {
         static const F32 dx[] = {1, 0, -1, 0};
         static const F32 dy[] = {0, 1, 0, -1};
         U32 side = (elapsedMs / 1000) % 4;
         move.x = dx[side];
         move.y = dy[side];
         move.angle = std::atan2(move.y, move.x);
      }
      move.fire = mOptions.fire;
   }

   static void print(const std::string &line)
   {
      std::fputs(line.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
   }

   std::string lastBox;
   std::string lastBoxTitle;
   bool boxShown = false;
   bool passwordAsked = false;
   bool serverListArrived = false;
   bool inputActive = false;
   U32 elapsedMs = 0;

private:
   const Options &mOptions;
};

/// Prints the changes of the player list.
class PlayerWatch {
public:
   void update(ClientGame &game)
   {
      std::map<std::string, S32> now;
      for(S32 i = 0; i < game.getClientCount(); i++) {
         ClientInfo *info = dynamic_cast<ClientInfo *>(game.getClientInfoByIndex(i));
         if(info)
            now[info->getName().getString()] = info->getScore();
      }
      if(now.empty()) {
         // A level change empties the list (the local player is always on it): the players stay
         // connected and the next level's list is taken in silently.
         if(!mScores.empty())
            mSilent = true;
         mScores.clear();
         return;
      }
      for(const auto &entry : now) {
         auto old = mScores.find(entry.first);
         if(old == mScores.end()) {
            if(!mSilent)
               ProbeServices::print("joined " + entry.first);
         }
         else if(old->second != entry.second)
            ProbeServices::print("score " + entry.first + " " + std::to_string(entry.second));
      }
      for(const auto &entry : mScores)
         if(!now.count(entry.first))
            ProbeServices::print("left " + entry.first);
      mScores = now;
      mSilent = false;
   }

private:
   std::map<std::string, S32> mScores;
   bool mSilent = false;
};

/// Prints the level, its teams, team scores and the game's end as the game type learns them.
class LevelWatch {
public:
   void update(ClientGame &game)
   {
      GameType *gameType = Orv::getGameType(&game);
      if(gameType != mGameType) {
         mGameType = gameType;
         mLevelName.clear();
         mTeamCount = 0;
         mTeamScores.clear();
         mGameOver = false;
      }
      if(!gameType)
         return;
      std::string name = gameType->getLevelName().getString();
      if(!name.empty() && name != mLevelName) {
         mLevelName = name;
         ProbeServices::print("level " + name + " (" + gameType->getGameTypeName() + ")");
      }
      for(; mTeamCount < game.getTeamCount(); mTeamCount++) {
         ProbeServices::print("team " + std::to_string(mTeamCount) + " " + game.getTeamName(mTeamCount).getString());
         mTeamScores.push_back(0);
      }
      for(S32 i = 0; i < game.getTeamCount() && i < S32(mTeamScores.size()); i++)
         if(Team *team = dynamic_cast<Team *>(game.getTeam(i)))
            if(team->getScore() != mTeamScores[size_t(i)]) {
               mTeamScores[size_t(i)] = team->getScore();
               ProbeServices::print("team score " + std::to_string(i) + " " + std::to_string(team->getScore()));
            }
      if(gameType->isGameOver() && !mGameOver)
         ProbeServices::print("game over");
      mGameOver = gameType->isGameOver();
   }

   /// The level has begun on this client: the join sequence is through.
   bool isJoined() const { return mGameType && !mLevelName.empty(); }
   GameType *getGameType() const { return mGameType; }

private:
   GameType *mGameType = nullptr;
   std::string mLevelName;
   S32 mTeamCount = 0;
   std::vector<S32> mTeamScores;
   bool mGameOver = false;
};

/// Sends the chat line and the command once the game has been joined.
void sendWords(LevelWatch &level, const Options &options, bool &sent)
{
   GameType *gameType = level.getGameType();
   if(sent || !level.isJoined() || !gameType)
      return;
   sent = true;
   if(!options.say.empty())
      gameType->c2sSendChat(true, StringPtr(options.say));
   if(!options.command.empty()) {
      std::vector<std::string> words;
      std::string word;
      for(char c : options.command) {
         if(c == ' ') {
            if(!word.empty())
               words.push_back(word);
            word.clear();
         }
         else
            word += c;
      }
      if(!word.empty())
         words.push_back(word);
      if(!words.empty()) {
         Vector<StringPtr> args;
         for(size_t i = 1; i < words.size(); i++)
            args.push_back(StringPtr(words[i]));
         gameType->c2sSendCommand(StringTableEntry(words[0]), args);
      }
   }
}

/// What --admin and --kick ask for: the password once joined, the kick once the rights are there
/// and the player is in the game.
struct AdminSteps {
   bool asked = false;
   bool granted = false;
   bool kicked = false;
};

void administer(ClientGame &game, LevelWatch &level, const Options &options, AdminSteps &steps)
{
   GameConnection *connection = game.getConnectionToServer();
   if(options.adminPassword.empty() || !connection || !level.isJoined())
      return;
   if(!steps.asked) {
      connection->submitPassword(options.adminPassword);
      steps.asked = true;
   }
   ClientInfo *self = game.getLocalPlayerEntry();
   if(!steps.granted && self && self->isAdmin()) {
      steps.granted = true;
      ProbeServices::print("admin granted");
   }
   GameType *gameType = level.getGameType();
   if(!steps.granted || steps.kicked || options.kick.empty() || !gameType)
      return;
   for(S32 i = 0; i < game.getClientCount(); i++) {
      ClientInfo *info = dynamic_cast<ClientInfo *>(game.getClientInfoByIndex(i));
      if(info && info->getName().getString() == options.kick) {
         gameType->c2sKickPlayer(StringTableEntry(options.kick));
         steps.kicked = true;
         ProbeServices::print("kick sent " + options.kick);
         return;
      }
   }
}

}  // namespace

int main(int argc, char **argv)
{
   Options options;
   if(!parseOptions(argc, argv, options)) {
      usage();
      return 2;
   }
   Address address;
   if(!address.parse(options.address.c_str())) {
      std::printf("Invalid address %s: use a form such as IP:127.0.0.1:28000\n", options.address.c_str());
      return 2;
   }

   GameSettings settings;
   std::vector<std::string> words;
   if(!options.loss.empty())
      words.insert(words.end(), {"-loss", options.loss});
   if(!options.lag.empty())
      words.insert(words.end(), {"-lag", options.lag});
   if(!options.master.empty())
      words.insert(words.end(), {"-master", options.master});
   CmdLineResult parsed = settings.parseCmdLineParams(words);
   if(!parsed.ok) {
      std::fputs(parsed.message.c_str(), stdout);
      return 2;
   }
   settings.resolveSettings();
   settings.setPlayerName(options.name, true);

   ProbeServices services(options);
   ClientGame game(Address(IPProtocol, Address::Any, 0), &settings);
   game.setGameScreen(&services);
   game.setNavigator(&services);
   game.setLobbyListener(&services);
   game.getLocalClientInfo()->setName(StringTableEntry(options.name));
   game.getClientId()->generate();
   game.setReadyToConnectToMaster(!options.master.empty());
   game.joinGame(address, false, false);

   PlayerWatch players;
   LevelWatch level;
   bool connected = false, everConnected = false, ended = false, sent = false;
   bool masterUp = false, lobbySaid = false;
   AdminSteps admin;
   U32 correctionsAtStop = 0, corrections = 0, lastCorrectionMs = 0, connectedUntilMs = 0;
   bool inputStopped = !(options.fly || options.fire);
   const U32 runMs = options.seconds * 1000;
   const U32 inputMs = runMs / 2;
   U32 elapsed = 0;
   U32 last = getRealMilliseconds();

   while(elapsed < runMs && !ended) {
      sleepMilliseconds(10);
      U32 now = getRealMilliseconds();
      U32 delta = now - last;
      last = now;
      elapsed += delta;
      services.elapsedMs = elapsed;
      bool input = elapsed < inputMs && (options.fly || options.fire);
      if(services.inputActive && !input) {
         correctionsAtStop = corrections;
         inputStopped = true;
      }
      services.inputActive = input;

      game.idle(delta);

      MasterConnection *master = game.getConnectionToMaster();
      if(!masterUp && master && master->isEstablished()) {
         masterUp = true;
         ProbeServices::print("master connected");
         game.queryServersFromMaster();
      }
      if(services.serverListArrived && !lobbySaid && !options.lobbySay.empty())
         lobbySaid = game.sendGlobalChat(options.lobbySay);

      GameConnection *connection = game.getConnectionToServer();
      bool established = connection && connection->isEstablished();
      if(established) {
         if(connection->getControlStateCount() != corrections) {
            corrections = connection->getControlStateCount();
            lastCorrectionMs = elapsed;
         }
         connectedUntilMs = elapsed;
      }
      if(established && !connected) {
         connected = everConnected = true;
         ProbeServices::print("connected " + connection->getNetAddressString());
      }
      if(services.boxShown && !established) {
         if(everConnected)
            ProbeServices::print("disconnected: " + services.lastBox);
         else
            ProbeServices::print("refused: " + services.lastBox);
         ended = true;
      }
      else if(services.passwordAsked || (connected && !established)) {
         if(connected && !services.passwordAsked)
            ProbeServices::print("disconnected: " + services.lastBox);
         ended = true;
      }
      connected = established;
      if(connected) {
         level.update(game);
         players.update(game);
         sendWords(level, options, sent);
         administer(game, level, options, admin);
      }
   }

   GameConnection *connection = game.getConnectionToServer();
   bool stayed = connected && connection && connection->isEstablished();
   if(everConnected) {
      Wexor::Vector<DatabaseObject *> walls;
      game.getGameObjDatabase()->findObjects(U8(BarrierType), walls);
      ProbeServices::print("walls " + std::to_string(walls.size()));
      U32 afterStop = inputStopped ? corrections - correctionsAtStop : 0;
      ProbeServices::print("corrections " + std::to_string(corrections) + " (" + std::to_string(afterStop) +
                           " after input stopped; none in the last " +
                           std::to_string(connectedUntilMs - lastCorrectionMs) + " ms)");
   }
   if(stayed)
      game.closeConnectionToGameServer();
   return stayed ? 0 : 1;
}
