#include "net/Thread.h"

#include <condition_variable>
#include <mutex>

namespace Wexor {

namespace {

// The thread object a worker runs; cleared when the worker deletes its own object, so that the
// entry never touches it afterwards.
thread_local Thread *tRunningThread = nullptr;

// Lives on the starting thread's stack until the worker has stored its handle.
struct Launch {
   Thread *thread;
   std::mutex mutex;
   std::condition_variable begun;
   bool hasBegun = false;
};

}  // namespace

Thread::Thread() = default;

Thread::~Thread()
{
   if(!mStarted || mJoined)
      return;
   if(tRunningThread == this) {
      // A worker that deletes itself: the system reclaims the thread when it exits.
      tRunningThread = nullptr;
      pthread_detach(mHandle);
   } else
      join();  // never destroyed while the worker runs
}

void Thread::join()
{
   if(!mStarted || mJoined || pthread_equal(mHandle, pthread_self()))
      return;
   pthread_join(mHandle, nullptr);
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
   pthread_t handle;
   if(pthread_create(&handle, nullptr, &Thread::threadEntry, &launch) != 0) {
      mStarted = false;
      return false;
   }
   // Wait until the worker has stored its handle. From then on the worker may run and even
   // delete this object, so nothing here touches it any more.
   std::unique_lock<std::mutex> lock(launch.mutex);
   launch.begun.wait(lock, [&launch] { return launch.hasBegun; });
   return true;
}

void *Thread::threadEntry(void *argument)
{
   Launch *launch = static_cast<Launch *>(argument);
   Thread *thread = launch->thread;
   thread->mHandle = pthread_self();
   tRunningThread = thread;
   {
      std::lock_guard<std::mutex> lock(launch->mutex);
      launch->hasBegun = true;
      launch->begun.notify_one();
   }  // the launch record is gone from here on

   U32 result = thread->run();
   if(tRunningThread == thread) {
      tRunningThread = nullptr;
      thread->mReturnValue = result;
      thread->mDone.store(true, std::memory_order_release);
   }
   return nullptr;
}

}  // namespace Wexor
