/*
 * Keeps the process-wide pointer through which editor state is read.
 */
#include "core/EditorScreenState.h"

namespace Orv {

namespace {

EditorScreenState gIdleEditorScreenState;
EditorScreenState *gEditorScreenState = &gIdleEditorScreenState;

}  // namespace

EditorScreenState *getEditorScreenState()
{
   return gEditorScreenState;
}

void setEditorScreenState(EditorScreenState *state)
{
   // An owner must install null before destroying its state.
   gEditorScreenState = state ? state : &gIdleEditorScreenState;
}

}  // namespace Orv
