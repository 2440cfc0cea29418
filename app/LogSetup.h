// The program's logs: the main and server log files, standard output and the console, with the
// masks each gets at start and from the [Diagnostics] switches.
#pragma once

#include "net/Log.h"
#include "net/Types.h"

#include <functional>
#include <string>

namespace Orv {

struct IniSettings;

/// Writes each log line to the program's console, as plain text (nothing until the console
/// gives its printer).
class OglConsoleLogConsumer : public Wexor::LogConsumer {
public:
   void output(const char *text) override;
   void setPrinter(std::function<void(const std::string &text)> printer) { mPrinter = std::move(printer); }

private:
   std::function<void(const std::string &text)> mPrinter;
};

extern Wexor::FileLogConsumer gMainLog;
extern Wexor::FileLogConsumer gServerLog;
extern Wexor::StdoutLogConsumer gStdoutLog;
extern OglConsoleLogConsumer gConsoleLog;

/// Opens "plaxor.log" (truncated) and "plaxor_server.log" (appended) in the log folder and sets
/// the fixed masks.
void setupLogging(const std::string &logDir);
/// Sets the main log file's bits from the [Diagnostics] switches.
void applyLogSettings(const IniSettings &iniSettings);
/// The main log file's mask for the given switches (all bits without a switch set).
Wexor::U32 computeMainLogMask(const IniSettings &iniSettings);

}  // namespace Orv
