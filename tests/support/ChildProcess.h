// Runs a program as a child process with its output captured, for tests that exercise the real
// executable.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

/// A program of the build, by its path inside the build folder.
inline std::string builtProgram(const std::string &relative)
{
   if(const char *dir = std::getenv("PLAXOR_BINARY_DIR"))
      return std::string(dir) + "/" + relative;
   return std::string(PLAXOR_BINARY_DIR) + "/" + relative;
}

inline std::string plaxorExecutable()
{
   return builtProgram("plaxor");
}

/// What a shell command printed on its standard output (the command is the test's own text).
inline std::string commandOutput(const std::string &command)
{
   std::string out;
   if(FILE *p = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while((n = fread(buffer, 1, sizeof(buffer), p)) > 0)
         out.append(buffer, n);
      pclose(p);
   }
   return out;
}

inline std::string readFile(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream ss;
   ss << in.rdbuf();
   return ss.str();
}

inline void writeFile(const std::string &path, const std::string &text)
{
   std::ofstream out(path, std::ios::binary);
   out << text;
}

/// A fresh, empty temporary folder, removed with its contents on destruction.
class TempDir {
public:
   TempDir()
   {
      char tmpl[] = "/tmp/plaxor_test_XXXXXX";
      char *p = mkdtemp(tmpl);
      mPath = p ? p : "";
   }
   ~TempDir()
   {
      if(!mPath.empty()) {
         std::string cmd = "rm -rf '" + mPath + "'";
         if(std::system(cmd.c_str()) != 0) {
         }
      }
   }
   const std::string &path() const { return mPath; }
   std::string file(const std::string &name) const { return mPath + "/" + name; }

private:
   std::string mPath;
};

struct ChildResult {
   int exitCode = -1;     ///< exit status, or -1 when killed by a signal
   int signal = 0;
   std::string out;
   std::string err;
};

/// A running child with its output going to files in a folder.
class Child {
public:
   /// Starts program with args in the folder cwd (stdout and stderr to files there).
   Child(const std::string &program, const std::vector<std::string> &args, const std::string &cwd,
         const std::vector<std::string> &extraEnv = {})
   {
      char outTmpl[] = "/tmp/plaxor_child_out_XXXXXX";
      char errTmpl[] = "/tmp/plaxor_child_err_XXXXXX";
      int o = mkstemp(outTmpl);
      int e = mkstemp(errTmpl);
      if(o >= 0)
         close(o);
      if(e >= 0)
         close(e);
      mOutPath = outTmpl;
      mErrPath = errTmpl;
      mPid = fork();
      if(mPid == 0) {
         if(chdir(cwd.c_str()) != 0)
            _exit(127);
         int out = open(mOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         int err = open(mErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         int devnull = open("/dev/null", O_RDONLY);
         dup2(devnull, 0);
         dup2(out, 1);
         dup2(err, 2);
         for(const std::string &e : extraEnv)
            putenv(const_cast<char *>(e.c_str()));
         std::vector<char *> argv;
         argv.push_back(const_cast<char *>(program.c_str()));
         for(const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
         argv.push_back(nullptr);
         execv(program.c_str(), argv.data());
         _exit(127);
      }
   }

   ~Child()
   {
      if(mPid > 0 && !mDone) {
         kill(mPid, SIGKILL);
         waitpid(mPid, nullptr, 0);
      }
      unlink(mOutPath.c_str());
      unlink(mErrPath.c_str());
   }

   void signal(int sig) { kill(mPid, sig); }
   pid_t pid() const { return mPid; }

   /// Waits for the child to end; kills it after the safety limit so that a hung child cannot
   /// hang the test run.
   ChildResult wait(int safetySeconds = 60)
   {
      ChildResult r;
      int status = mStatus;
      for(int i = 0; !mDone && i < safetySeconds * 100; i++) {
         pid_t p = waitpid(mPid, &status, WNOHANG);
         if(p == mPid) {
            mDone = true;
            break;
         }
         usleep(10000);
      }
      if(!mDone) {
         kill(mPid, SIGKILL);
         waitpid(mPid, &status, 0);
         mDone = true;
      }
      if(WIFEXITED(status))
         r.exitCode = WEXITSTATUS(status);
      else if(WIFSIGNALED(status))
         r.signal = WTERMSIG(status);
      r.out = readFile(mOutPath);
      r.err = readFile(mErrPath);
      return r;
   }

   /// Polls until the predicate holds or the child ends; false when the child ended first or
   /// the safety limit passed.
   template <class Pred> bool waitUntil(Pred pred, int safetySeconds = 60)
   {
      for(int i = 0; i < safetySeconds * 100; i++) {
         if(pred())
            return true;
         int status = 0;
         if(waitpid(mPid, &status, WNOHANG) == mPid) {
            mDone = true;
            mStatus = status;
            return false;
         }
         usleep(10000);
      }
      return false;
   }

   std::string currentOut() const { return readFile(mOutPath); }

private:
   pid_t mPid = -1;
   bool mDone = false;
   int mStatus = 0;
   std::string mOutPath, mErrPath;
};

/// Waits until the child's output matches the pattern; the pattern's first group, or "" when the
/// child ended or the safety limit passed first.
inline std::string waitForMatch(Child &child, const std::string &pattern)
{
   std::smatch match;
   std::string out;
   std::regex re(pattern);
   if(!child.waitUntil([&] {
         out = child.currentOut();
         return std::regex_search(out, match, re);
      }))
      return std::string();
   return match[1];
}

/// The value of a key in a settings file's text ("<missing>" when the file has no such line).
inline std::string iniValue(const std::string &ini, const std::string &key)
{
   std::size_t pos = ini.find("\n" + key + "=");
   if(pos == std::string::npos)
      return "<missing>";
   pos += key.size() + 2;
   return ini.substr(pos, ini.find('\n', pos) - pos);
}

/// Runs the program to its end.
inline ChildResult runChild(const std::string &program, const std::vector<std::string> &args,
                            const std::string &cwd, const std::vector<std::string> &extraEnv = {})
{
   Child child(program, args, cwd, extraEnv);
   return child.wait();
}

}  // namespace TestSupport
