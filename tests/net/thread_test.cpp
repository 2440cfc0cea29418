// Worker threads: the done flag, a worker that deletes itself, and destruction while running.
#include "net/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace Wexor;

namespace {

// The worker writes result without a lock, so the creating thread reads it only once isDone() is
// true.
struct Lookup : public Thread {
   std::string input;  // copied in before start
   std::string result;
   U32 run() override
   {
      result = "resolved:" + input;
      return 42;
   }
};

// Atomic because the destructors add to it on the worker threads while the test polls it.
std::atomic<int> gSelfDeleted{0};

struct SelfDeleting : public Thread {
   std::string payload = std::string(1000, 'p');  // a leak would show under the sanitizer
   ~SelfDeleting() override { gSelfDeleted++; }
   U32 run() override
   {
      // The object is gone after this line, so what follows must touch no member.
      delete this;
      return 0;
   }
};

struct Slow : public Thread {
   std::atomic<bool> *release;
   std::atomic<bool> *finished;
   Slow(std::atomic<bool> *r, std::atomic<bool> *f) : release(r), finished(f) {}
   // Joins here, before the derived part is torn down, because run() still uses both pointers.
   ~Slow() override { join(); }
   U32 run() override
   {
      while(!release->load())
         std::this_thread::sleep_for(std::chrono::milliseconds(1));
      finished->store(true);
      return 1;
   }
};

}  // namespace

TEST(ThreadTest, DoneFlagAndReturnValue)
{
   Lookup *lookup = new Lookup;
   lookup->input = "master.example";
   EXPECT_FALSE(lookup->isDone());
   ASSERT_TRUE(lookup->start());
   EXPECT_FALSE(lookup->start());  // once only
   while(!lookup->isDone())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
   EXPECT_EQ(lookup->result, "resolved:master.example");
   EXPECT_EQ(lookup->getReturnValue(), 42u);
   delete lookup;
}

TEST(ThreadTest, NotStartedIsDeletedQuietly)
{
   Lookup *lookup = new Lookup;
   delete lookup;
}

TEST(ThreadTest, SelfDeletingWorkersLeakNothing)
{
   // Starts from zero again so that a repeated run in the same process counts correctly.
   gSelfDeleted = 0;
   for(int i = 0; i < 20; i++)
      ASSERT_TRUE((new SelfDeleting)->start());
   // Gives up after 5000 sleeps of at least 1 ms, so a missing deletion fails the check below
   // instead of hanging.
   for(int tries = 0; tries < 5000 && gSelfDeleted < 20; tries++)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
   EXPECT_EQ(gSelfDeleted.load(), 20);
}

TEST(ThreadTest, DeletingARunningThreadWaitsForIt)
{
   std::atomic<bool> release{false}, finished{false};
   Slow *slow = new Slow(&release, &finished);
   ASSERT_TRUE(slow->start());
   // The delete below blocks this thread in join(), so another thread has to set the flag that
   // ends run().
   std::thread releaser([&release] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      release.store(true);
   });
   delete slow;  // returns only after run has finished
   EXPECT_TRUE(finished.load());
   releaser.join();
}
