#include "editor/EditorRenderer.h"

#include "editor/EditorDocument.h"
#include "editor/EditorMessages.h"

namespace Orv {

void EditorRenderer::render(const Frame &frame)
{
   (void)frame;
}

EditorRenderer::InfoPanel EditorRenderer::infoPanel(const Frame &frame)
{
   (void)frame;
   return {};
}

EditorRenderer::ItemPanel EditorRenderer::itemPanel(const Frame &frame)
{
   (void)frame;
   return {};
}

void EditorRenderer::renderGrid(const Frame &frame)
{
   (void)frame;
}
void EditorRenderer::renderSpyBugAndTurretRanges(const Frame &frame)
{
   (void)frame;
}
void EditorRenderer::renderObjects(const Frame &frame, EditorObjectDatabase *database, S32 kind, bool faint)
{
   (void)frame, (void)database, (void)kind, (void)faint;
}
void EditorRenderer::renderWalls(const Frame &frame, EditorObjectDatabase *database, bool selectedPass, bool faint)
{
   (void)frame, (void)database, (void)selectedPass, (void)faint;
}
void EditorRenderer::renderWallInProgress(const Frame &frame)
{
   (void)frame;
}
void EditorRenderer::renderReferenceShip(const Frame &frame)
{
   (void)frame;
}
void EditorRenderer::renderDock(const Frame &frame)
{
   (void)frame;
}
void EditorRenderer::renderInfoPanel(const Frame &frame)
{
   (void)frame;
}
void EditorRenderer::renderItemInfoPanel(const Frame &frame)
{
   (void)frame;
}
void EditorRenderer::renderSelectionBox(const Frame &frame)
{
   (void)frame;
}
void EditorRenderer::renderSaveMessage(const Frame &frame)
{
   (void)frame;
}
void EditorRenderer::renderWarnings(const Frame &frame)
{
   (void)frame;
}
void EditorRenderer::renderTextEntryOverlay(const Frame &frame)
{
   (void)frame;
}

}  // namespace Orv
