// An object presentation that writes one line for each drawing, effect and sound call the tests
// look at, and installs itself while it lives. Each line is also stamped with the update it came
// in: the test (or the object fixture's tick, tests/support/ObjectFixture.h) advances `update`.
#pragma once

#include "core/ObjectPresentation.h"
#include "core/StringUtils.h"

#include <string>
#include <vector>

namespace Orv {

// Turns calls into text that a test can count or compare. Arguments left unnamed in a method are
// not recorded, so a change in them goes unnoticed by tests that read the lines.
class RecordingPresentation : public ObjectPresentation {
public:
   // Keep one alive at a time: the destructor installs null and does not bring back a presentation
   // that was set before this one.
   RecordingPresentation() { setObjectPresentation(this); }
   ~RecordingPresentation() override { setObjectPresentation(nullptr); }

   // ---- sound ---------------------------------------------------------------------------------
   Wexor::RefPtr<SoundEffect> playEffect(SoundProfile profile, Wexor::F32 gain) override
   {
      record("sound " + std::to_string(Wexor::U32(profile)) + " gain " + floatToString(gain));
      // Returns a real effect, so the calling object can keep it and later pass it to
      // updateSourcePosition or stopEffect, which read its profile.
      return new SoundEffect(profile, gain);
   }
   Wexor::RefPtr<SoundEffect> playEffect(SoundProfile profile, const Point &pos) override
   {
      // The gain is left out of this line, and the effect is made with a gain of 1.
      record("sound " + std::to_string(Wexor::U32(profile)) + " at " + pos.toString());
      return new SoundEffect(profile, 1, pos);
   }
   Wexor::RefPtr<SoundEffect> playEffect(SoundProfile profile, Wexor::F32 gain, const Point &pos,
                                         const Point &vel) override
   {
      // The velocity goes into the effect but not into the line. All three forms begin with
      // "sound" and the profile number, so one prefix counts them together.
      record("sound " + std::to_string(Wexor::U32(profile)) + " gain " + floatToString(gain) + " at " + pos.toString());
      return new SoundEffect(profile, gain, pos, vel);
   }
   void updateSourcePosition(SoundEffect *effect) override
   {
      // Names the sound by its profile alone. Two effects with the same profile give equal lines,
      // here and when stopped.
      record("move sound " + std::to_string(Wexor::U32(effect->getProfile())));
   }
   void stopEffect(SoundEffect *effect) override
   {
      record("stop sound " + std::to_string(Wexor::U32(effect->getProfile())));
   }

   // ---- effects -------------------------------------------------------------------------------
   void addParticle(const Point &pos, const Point &, const Color &, Wexor::F32, ParticleKind) override
   {
      record("particle at " + pos.toString());
   }
   void addExplosion(const Point &pos, Wexor::F32, const std::vector<Color> &) override
   {
      record("explosion at " + pos.toString());
   }
   void addBlast(const Point &pos, Wexor::F32 size) override
   {
      record("blast " + floatToString(size) + " at " + pos.toString());
   }
   void addBurst(const Point &pos, const Point &, const Color &, const Color &) override
   {
      record("burst at " + pos.toString());
   }
   void addTeleportInEffect(const Point &pos, Wexor::U32 kind) override
   {
      record("teleport-in " + std::to_string(kind) + " at " + pos.toString());
   }
   void addDebrisPiece(const std::vector<Point> &, const Color &, const Point &pos, const Point &, Wexor::F32,
                       Wexor::F32, Wexor::F32) override
   {
      record("debris at " + pos.toString());
   }
   void addTextEffect(const std::string &text, const Color &color, const Point &pos) override
   {
      record("text effect " + text + " " + color.toRGBString() + " at " + pos.toString());
   }

   // ---- drawing -------------------------------------------------------------------------------
   void setColor(const Color &color, Wexor::F32 alpha) override
   {
      record("color " + color.toRGBString() + " " + floatToString(alpha));
   }
   void drawPointVector(const std::vector<Point> &points, DrawMode mode) override
   {
      // Holds the number of points and the numeric value of the mode, not the coordinates.
      record("points " + std::to_string(points.size()) + " mode " + std::to_string(int(mode)));
   }
   void drawString(Wexor::F32 x, Wexor::F32 y, Wexor::F32 size, const std::string &text) override
   {
      record("string " + text + " size " + floatToString(size) + " at " + floatToString(x) + " " + floatToString(y));
   }
   /// Each character is 10 units wide at size 20 (the recorder's own metric).
   Wexor::F32 getStringWidth(Wexor::F32 size, const std::string &text) override
   {
      // Works out a width without recording it, so measuring text adds no line. "abc" at size 10
      // is 3 * 10 / 2 = 15 wide.
      return Wexor::F32(text.size()) * size / 2;
   }
   void drawSquare(const Point &centre, Wexor::F32 halfSize, bool filled) override
   {
      record("square " + centre.toString() + " " + floatToString(halfSize) + (filled ? " filled" : ""));
   }
   void renderVertex(VertexStyle style, const Point &pos, Wexor::S32 number, Wexor::F32) override
   {
      // The style is written as its enum number, so reordering that enum changes the expected
      // lines.
      record("vertex " + std::to_string(int(style)) + " " + pos.toString() + " #" + std::to_string(number));
   }
   void renderTinyVertex(Wexor::F32, const Point &pos, bool snapping) override
   {
      record("tiny " + pos.toString() + (snapping ? " snapping" : ""));
   }
   void renderShip(const ShipDrawing &ship) override
   {
      record("ship at " + ship.pos.toString() + " alpha " + floatToString(ship.alpha));
   }
   void renderSpawnShield(const Point &pos, Wexor::F32, Wexor::U32) override
   {
      record("spawn shield at " + pos.toString());
   }
   void renderProjectile(const Point &pos, Wexor::U32 style, Wexor::U32) override
   {
      record("projectile " + std::to_string(style) + " at " + pos.toString());
   }
   void renderGrenade(const Point &pos, Wexor::F32 fuseFraction) override
   {
      record("grenade at " + pos.toString() + " fuse " + floatToString(fuseFraction));
   }
   void renderSoccerBall(const Point &pos, Wexor::F32 radius) override
   {
      record("soccer ball at " + pos.toString() + " radius " + floatToString(radius));
   }
   void renderCore(const CoreDrawing &core) override
   {
      // Records how many panels the geometry has, so a test can check that it was filled in
      // without comparing points.
      record("core at " + core.pos.toString() + " panels " + std::to_string(core.panelGeometry.size()));
   }
   void renderNexus(const std::vector<Point> &outline, const std::vector<Point> &, const Point &, Wexor::F32, bool open,
                    Wexor::F32 glowFraction) override
   {
      // Open or closed is always spelled out here, while the flags of most other lines appear just
      // when they are true.
      record("nexus " + std::to_string(outline.size()) + (open ? " open" : " closed") + " glow " +
             floatToString(glowFraction));
   }
   void renderMine(const Point &pos, bool armed, bool visible) override
   {
      // A flag adds its word only when true. The prefix "mine at" matches mines in any state, and
      // showing that one is unarmed takes the whole line.
      record("mine at " + pos.toString() + (armed ? " armed" : "") + (visible ? " visible" : ""));
   }
   void renderSpyBug(const Point &pos, const Color &, bool visible) override
   {
      record("spy bug at " + pos.toString() + (visible ? " visible" : ""));
   }
   void renderTurret(const Color &, const Point &anchor, const Point &, bool enabled, Wexor::F32 health,
                     Wexor::F32 aimAngle) override
   {
      record("turret at " + anchor.toString() + (enabled ? " enabled" : "") + " health " + floatToString(health) +
             " aim " + floatToString(aimAngle));
   }
   void renderForceFieldProjector(const std::vector<Point> &outline, const Color &, bool enabled) override
   {
      // The first corner stands for the position. An empty outline is allowed and leaves that part
      // of the line blank, as reading outline[0] would then be undefined.
      record("projector at " + (outline.empty() ? std::string() : outline[0].toString()) + (enabled ? " enabled" : ""));
   }
   void renderForceField(const Point &start, const Point &end, const Color &, bool up) override
   {
      record("force field " + start.toString() + " to " + end.toString() + (up ? " up" : ""));
   }
   void renderRepairItem(const Point &pos, bool small) override
   {
      record("repair item at " + pos.toString() + (small ? " small" : ""));
   }
   void renderEnergyItem(const Point &pos) override { record("energy item at " + pos.toString()); }
   void renderTextItem(const Point &start, const Point &, Wexor::F32 size, const std::string &text, const Color &) override
   {
      record("text " + text + " size " + floatToString(size) + " at " + start.toString());
   }

   void renderNavMeshZone(const Point &centroid, const std::vector<Point> &outline, const std::vector<Point> &fill,
                          Wexor::S32 zoneId) override
   {
      // Gives the sizes of the outline and the fill, which is enough to see that both arrived.
      record("nav zone " + std::to_string(zoneId) + " corners " + std::to_string(outline.size()) + " fill " +
             std::to_string(fill.size()) + " centroid " + centroid.toString());
   }
   void renderNavMeshBorders(const std::vector<Point> &borders) override
   {
      // The points come in pairs, two for each border, so 6 points are recorded as 3 borders.
      record("nav borders " + std::to_string(borders.size() / 2));
   }

   // ---- reading the record --------------------------------------------------------------------
   /// Lines that begin with the prefix (in the given update only, unless it is -1).
   int count(const std::string &prefix, int inUpdate = -1) const
   {
      // Prefixes match character by character: "sound 1" also counts "sound 12", so end a number
      // with a space to match it alone. Any negative inUpdate, not just -1, counts over the whole
      // record.
      int n = 0;
      for(size_t i = 0; i < calls.size(); i++)
         if(calls[i].rfind(prefix, 0) == 0 && (inUpdate < 0 || updates[i] == inUpdate))
            n++;
      return n;
   }
   void clear()
   {
      // Both lists are emptied together to keep their indexes matched. The update number is left
      // alone, so later lines carry on from the current one.
      calls.clear();
      updates.clear();
   }

   // Lines in call order; the entry at the same index in updates belongs to each.
   std::vector<std::string> calls;
   std::vector<int> updates;  ///< the update of each line
   // Nothing in this class advances it. Unless it is moved on from outside, each line is stamped
   // 0.
   int update = 0;

private:
   // The one place that adds to the two lists. A new method must record through it, or count would
   // read updates at an index that does not match.
   void record(const std::string &line)
   {
      calls.push_back(line);
      updates.push_back(update);
   }
};

}  // namespace Orv
