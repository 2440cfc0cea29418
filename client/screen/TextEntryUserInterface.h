// The full-screen text prompt and its kinds: the level to edit, the password a server asks for
// before joining, the level-change or admin password of the server being played on.
#pragma once

#include "client/screen/LineEditor.h"
#include "client/screen/UserInterface.h"
#include "net/Address.h"

#include <string>
#include <vector>

namespace Orv {

class GameConnection;

class TextEntryUserInterface : public UserInterface {
public:
   explicit TextEntryUserInterface(UIManager *manager);

   /// The title in white, the two instruction lines in green, the typed text (as shown: masked
   /// when it is a password; never used as a format) centred at size 30, or narrower to stay
   /// within about 750 pixels, and the cursor after it.
   void render() override;
   /// The text and its completion are cleared when resetOnActivate is set.
   void onActivate() override;
   /// The default keys; then Del/Backspace remove the last character, Enter accepts, Esc
   /// escapes, any other key offers its character to the editor.
   bool onKeyDown(InputCode code, char ascii) override;

   virtual void onAccept(const std::string &text) = 0;
   virtual void onEscape() = 0;

   void setTitle(const std::string &title) { mTitle = title; }
   void setInstructions(const std::string &line1, const std::string &line2)
   {
      mInstruction1 = line1;
      mInstruction2 = line2;
   }
   const std::string &getTitle() const { return mTitle; }
   const std::string &getInstruction1() const { return mInstruction1; }
   const std::string &getInstruction2() const { return mInstruction2; }
   void setResetOnActivate(bool reset) { mResetOnActivate = reset; }

   LineEditor &getLineEditor() { return mLineEditor; }
   const std::string &getText() const { return mLineEditor.getString(); }
   void setText(const std::string &text) { mLineEditor.setString(text); }

   /// The text's size: 30, or 22500 / its width at 30 when that is over 750.
   static S32 getTextSize(const std::string &shown);

protected:
   LineEditor mLineEditor;

private:
   std::string mTitle = "ENTER TEXT:";
   std::string mInstruction1;
   std::string mInstruction2 = "Enter some text above";
   bool mResetOnActivate = true;
};

/// Asks for the level to edit: arrows and the wheel cycle the levels of the level folder, Tab
/// completes a partial name; the text stays between visits.
class LevelNameEntryUserInterface : public TextEntryUserInterface {
public:
   explicit LevelNameEntryUserInterface(UIManager *manager);

   void onActivate() override;
   bool onKeyDown(InputCode code, char ascii) override;
   /// The editor opens the level (the click, the editor made current without pushing this screen),
   /// and the name is kept as LastEditorName in the settings file.
   void onAccept(const std::string &text) override;
   void onEscape() override;

   /// The level list, as activation reads it (file names without their extension).
   void setLevelNames(const std::vector<std::string> &names) { mLevelNames = names; }
   const std::vector<std::string> &getLevelNames() const { return mLevelNames; }
   S32 getLevelIndex() const { return mLevelIndex; }
   /// An entry equal to the text sets the index to it (true); else the first entry sorting after
   /// the text does (false), else the index becomes 0 (false).
   bool findMatch();
   void completeLevelName();

private:
   std::vector<std::string> mLevelNames;
   S32 mLevelIndex = 0;
   bool mFoundLevel = false;
};

/// A password prompt: the text is shown as asterisks.
class PasswordEntryUserInterface : public TextEntryUserInterface {
public:
   explicit PasswordEntryUserInterface(UIManager *manager);
};

/// A password asked for before a game is joined, for the server being joined.
class PreGamePasswordEntryUserInterface : public PasswordEntryUserInterface {
public:
   explicit PreGamePasswordEntryUserInterface(UIManager *manager) : PasswordEntryUserInterface(manager) {}

   void setConnectAddress(const Wexor::Address &address) { mConnectAddress = address; }
   const Wexor::Address &getConnectAddress() const { return mConnectAddress; }
   /// The typed password as the server expects it: its salted digest.
   std::string getSaltedHashText() const;

private:
   Wexor::Address mConnectAddress;
};

class ServerPasswordEntryUserInterface : public PreGamePasswordEntryUserInterface {
public:
   explicit ServerPasswordEntryUserInterface(UIManager *manager);

   /// Over the game (covered at half black) while one is connected.
   void render() override;
   /// Joins the server directly with the typed password.
   void onAccept(const std::string &text) override;
   /// The main menu (pushing this screen).
   void onEscape() override;
};

/// A password sent to the server being played on.
class InGamePasswordEntryUserInterface : public PasswordEntryUserInterface {
public:
   explicit InGamePasswordEntryUserInterface(UIManager *manager) : PasswordEntryUserInterface(manager) {}
   virtual void submitPassword(GameConnection *connection, const std::string &text);
};

class LevelChangeOrAdminPasswordEntryUserInterface : public InGamePasswordEntryUserInterface {
public:
   explicit LevelChangeOrAdminPasswordEntryUserInterface(UIManager *manager);

   /// Sends the password when connected, returns, and marks the game menu "** checking password
   /// **" until the answer comes.
   void onAccept(const std::string &text) override;
   void onEscape() override;
};

}  // namespace Orv
