// The editor's undo ring: 128 slots of complete level copies addressed by ever-growing counters
// (the slot of counter k is k & 0x7f), and the bookkeeping that decides whether the level differs
// from its file. The state being edited belongs at lastSnapshotIndex; undo reaches back to
// firstSnapshotIndex + 1 and redo up to lastRedoIndex, so the ring keeps 127 states.
//
// The saved marker is an absolute counter like the others: it is kept while the saved state can
// still be reached, and becomes "no saved state" (-1) only when that state falls out of the ring
// or is discarded by a change made after an undo.
#pragma once

#include <array>
#include <functional>
#include <memory>

namespace Orv {

/// Snapshot is the level database type; the ring holds its copies through shared pointers and
/// never changes one.
template <class Snapshot> class UndoRing {
public:
   static constexpr int SlotCount = 128;
   static constexpr int SlotMask = SlotCount - 1;
   typedef std::shared_ptr<Snapshot> SnapshotPtr;

   /// A freshly cleared level: nothing to undo, no state that equals a file.
   void clear()
   {
      mCounters = Counters();
      mCounters.saved = -1;
      mNeedToSave = false;
   }

   /// A level just read from its file (or started empty): nothing to undo, and the level equals
   /// what is on disk.
   void loaded()
   {
      mCounters = Counters();
      mCounters.saved = mCounters.last;
      mNeedToSave = false;
   }

   /// Stores a copy of the level as it is before a change (call it before changing anything).
   void push(SnapshotPtr copyOfLevel)
   {
      mBeforePush = mCounters;
      mNeedToSaveBeforePush = mNeedToSave;
      mCanTakeBack = true;

      // A saved state above the one being edited sits on the redo side, which this change throws
      // away: no undo position equals the file any more.
      if(mCounters.saved > mCounters.last)
         mCounters.saved = -1;
      mSlots[mCounters.last & SlotMask] = std::move(copyOfLevel);
      mCounters.last++;
      mCounters.lastRedo = mCounters.last;
      dropOldestWhenFull();
      mCounters.redoingAnUndo = false;
      mNeedToSave = mCounters.saved != mCounters.last;
   }

   /// Takes back the push just made because its change did not happen (a drag that moved nothing,
   /// a wall drawn with fewer than two points): every counter is as it was before that push.
   void takeBackPush()
   {
      if(!mCanTakeBack)
         return;
      mCounters = mBeforePush;
      mNeedToSave = mNeedToSaveBeforePush;
      mCanTakeBack = false;
   }

   bool canUndo() const { return mCounters.last - mCounters.first > 1; }
   bool canRedo() const { return mCounters.lastRedo != mCounters.last; }

   /// The snapshot to make the level, or null when there is nothing older. The first undo after a
   /// change stores the present level (copyOfLevel is asked for it) so that redo can return.
   SnapshotPtr undo(const std::function<SnapshotPtr()> &copyOfLevel)
   {
      if(!canUndo())
         return nullptr;
      if(mCounters.last == mCounters.lastRedo && !mCounters.redoingAnUndo) {
         push(copyOfLevel());
         mCounters.last--;
         mCounters.lastRedo--;
         mCounters.redoingAnUndo = true;
      }
      mCanTakeBack = false;
      mCounters.last--;
      mNeedToSave = mCounters.saved != mCounters.last;
      return mSlots[mCounters.last & SlotMask];
   }

   /// The snapshot to make the level, or null when nothing was undone.
   SnapshotPtr redo()
   {
      if(!canRedo())
         return nullptr;
      mCanTakeBack = false;
      mCounters.last++;
      mNeedToSave = mCounters.saved != mCounters.last;
      return mSlots[mCounters.last & SlotMask];
   }

   /// True when redo has just returned to the newest state.
   bool atNewestState() const { return mCounters.last == mCounters.lastRedo; }

   /// The level was written to its file (not an autosave).
   void markSaved()
   {
      mCounters.saved = mCounters.last;
      mNeedToSave = false;
   }

   /// A change that cannot be undone (teams, game parameters, a new item id): no undo position
   /// equals the file any more.
   void forgetSaved() { mCounters.saved = -1; }

   /// needToSave as the changes left it; the editor shows "*" while it is true.
   bool needToSave() const { return mNeedToSave; }
   /// Set by a change that is not undoable but must be saved.
   void setNeedToSave(bool value) { mNeedToSave = value; }
   /// needToSave recomputed from the counters, as after every change to the level's objects.
   void recomputeNeedToSave() { mNeedToSave = mCounters.saved != mCounters.last; }

   int getFirstSnapshotIndex() const { return mCounters.first; }
   int getLastSnapshotIndex() const { return mCounters.last; }
   int getLastRedoIndex() const { return mCounters.lastRedo; }
   int getSavedSnapshotIndex() const { return mCounters.saved; }
   bool isRedoingAnUndo() const { return mCounters.redoingAnUndo; }

private:
   struct Counters {
      int first = 0;
      int last = 1;
      int lastRedo = 1;
      int saved = -1;
      bool redoingAnUndo = false;
   };

   void dropOldestWhenFull()
   {
      if((mCounters.last & SlotMask) != (mCounters.first & SlotMask))
         return;
      mCounters.first++;
      // The oldest reachable state is first + 1; a saved state below it is gone.
      if(mCounters.saved >= 0 && mCounters.saved <= mCounters.first)
         mCounters.saved = -1;
   }

   std::array<SnapshotPtr, SlotCount> mSlots;
   Counters mCounters;
   Counters mBeforePush;
   bool mNeedToSave = false;
   bool mNeedToSaveBeforePush = false;
   bool mCanTakeBack = false;
};

}  // namespace Orv
