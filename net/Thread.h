// A minimal thread object: a counted object whose run operation executes on a new thread
// (std::thread). The main thread starts a worker and then polls its done flag, or forgets it (a worker
// may delete itself at the end of run).
//
// A thread object is never destroyed while its thread runs: the destructor, called from another
// thread, waits for the worker to finish. Called from the worker itself (a self-deleting worker),
// it detaches, so the thread's resources are released when it exits. A derived class whose run
// uses its own members calls join first thing in its destructor, before those members go.
#pragma once

#include "net/Object.h"
#include "net/Types.h"

#include <atomic>
#include <thread>

namespace Wexor {

class Thread : public Object {
public:
   Thread();
   ~Thread() override;
   Thread(const Thread &) = delete;
   Thread &operator=(const Thread &) = delete;

   /// Creates an operating-system thread that calls run on this object; clears the return value
   /// and the done flag. False when the system refused (or the thread was already started).
   bool start();

   /// Waits until the worker has finished (nothing when not started, already joined, or called
   /// from the worker itself).
   void join();

   /// The worker's body.
   virtual U32 run() = 0;

   /// Set (with release ordering) after run has returned on a worker that did not delete itself;
   /// the return value may be read once it is set.
   bool isDone() const { return mDone.load(std::memory_order_acquire); }
   U32 getReturnValue() const { return mReturnValue; }
   bool isStarted() const { return mStarted; }

private:
   struct Launch;
   static void threadEntry(Launch *launch);

   std::thread mThread;
   bool mStarted = false;
   bool mJoined = false;
   std::atomic<bool> mDone{false};
   U32 mReturnValue = 0;
};

}  // namespace Wexor
