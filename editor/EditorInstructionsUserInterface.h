// The level editor's help pages (EditorInstructionsScreen): the editor's controls in two tables,
// an animated demonstration of drawing a wall, the console's commands, and, when editor plug-ins
// are configured ([EditorPlugins]), a page listing them. Pages are counted from 1; the arrow
// keys turn them (round), Esc or the help key leaves.
//
// Opening it (the editor's help key; the editor menu's INSTRUCTIONS):
//    manager->getScreen<EditorInstructionsUserInterface>()->activate();
#pragma once

#include "core/Timer.h"
#include "core/geom/Point.h"
#include "ui/HelpTable.h"
#include "ui/InstructionsUserInterface.h"

#include <string>
#include <vector>

namespace Orv {

class EditorInstructionsUserInterface : public AbstractInstructionsUserInterface {
public:
   static constexpr S32 AnimationSteps = 18;
   static constexpr U32 AnimationStepMs = 1000;

   explicit EditorInstructionsUserInterface(UIManager *manager);

   /// Page 1; the demonstration starts again and the plug-in rows are read from the settings.
   void onActivate() override;
   /// The demonstration advances one step every second (after 17 comes 0).
   void idle(U32 timeDelta) override;
   void render() override;
   /// 4, or 5 with at least one plug-in configured.
   S32 getPageCount() const override;
   S32 getFirstPage() const override { return 1; }
   void showPage(S32 page) override;

   static const char *getPageName(S32 page);
   S32 getAnimationStep() const { return mAnimationStep; }
   /// The demonstration's polyline at a step.
   static std::vector<Point> wallPoints(S32 step);
   /// The plug-in page's rows ({key, help} per plug-in, then the end row).
   const std::vector<HelpTableRow> &getPluginRows() const { return mPluginRows; }

private:
   void renderControls(const HelpTableRow *rows) const;
   void renderWalls() const;
   void readPlugins();

   Timer mAnimationTimer;
   S32 mAnimationStep = 0;
   S32 mCol1, mCol2, mCol3, mCol4;
   std::vector<std::string> mPluginTexts;
   std::vector<HelpTableRow> mPluginRows;
};

}  // namespace Orv
