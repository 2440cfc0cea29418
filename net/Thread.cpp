#include "net/Thread.h"

#include <condition_variable>
#include <mutex>

namespace Wexor {

namespace {

// The thread object a worker runs; cleared when the worker deletes its own object, so that the
// entry never touches it afterwards.
thread_local Thread *tRunningThread = nullptr;

}  // namespace

// Lives on the starting thread's stack until the worker has taken its thread object.
struct Thread::Launch {
   Thread *thread;
   std::mutex mutex;
   std::condition_variable begun;
   bool hasBegun = false;
};

Thread::Thread() = default;

Thread::~Thread()
{
   if(!mStarted || mJoined || !mThread.joinable())
      return;
   if(tRunningThread == this) {
      // A worker that deletes itself: the thread's resources go when it exits.
      tRunningThread = nullptr;
      mThread.detach();
   } else
      join();  // never destroyed while the worker runs
}

void Thread::join()
{
   if(!mStarted || mJoined || !mThread.joinable() || mThread.get_id() == std::this_thread::get_id())
      return;
   mThread.join();
   mJoined = true;
}

bool Thread::start()
{
   if(mStarted)
      return false;
   mReturnValue = 0;
   mDone.store(false, std::memory_order_relaxed);
   mStarted = true;
   mJoined = false;

   Launch launch;
   launch.thread = this;
   // The worker waits for the lock below, held until the thread object stands in mThread; from
   // then on it may run and even delete this object, so nothing here touches it any more.
   std::unique_lock<std::mutex> lock(launch.mutex);
   try {
      mThread = std::thread(&Thread::threadEntry, &launch);
   } catch(const std::system_error &) {
      mStarted = false;
      return false;
   }
   launch.hasBegun = true;
   launch.begun.notify_one();
   launch.begun.wait(lock, [&launch] { return launch.thread == nullptr; });
   return true;
}

void Thread::threadEntry(Launch *launch)
{
   Thread *thread;
   {
      std::unique_lock<std::mutex> lock(launch->mutex);
      launch->begun.wait(lock, [launch] { return launch->hasBegun; });
      thread = launch->thread;
      launch->thread = nullptr;
      launch->begun.notify_one();
   }  // the launch record is gone from here on
   tRunningThread = thread;

   U32 result = thread->run();
   if(tRunningThread == thread) {
      tRunningThread = nullptr;
      thread->mReturnValue = result;
      thread->mDone.store(true, std::memory_order_release);
   }
}

}  // namespace Wexor
