// A canvas that records what is drawn on it: one log line per primitive ("color R G B A", "points
// N mode M", "string TEXT size S at X Y", "square CENTRE HALF[ filled]", "circle CENTRE RADIUS",
// "polygon N") and per looks record painted ("paint MineDrawing"), and keeps copies of the records
// of the kinds a test captures (capture<MineDrawing>(), then painted<MineDrawing>()). Painters that
// the program links still run on it, so their primitives are recorded too. Text is 10 units wide
// at size 20 a character (the recorder's own metric).
#pragma once

#include "support/RecordingLog.h"

#include "core/Canvas.h"
#include "core/StringUtils.h"

#include <cxxabi.h>

#include <any>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace TestSupport {

class RecordingCanvas : public Orv::Canvas {
public:
   explicit RecordingCanvas(RecordingLog *log = nullptr) : mLog(log ? log : &mOwnLog) {}

   /// Keeps a copy of every record of the kind painted from now on.
   template <class Kind> void capture()
   {
      mCapturers[std::type_index(typeid(Kind))] = [this](const void *drawing) {
         mCaptured[std::type_index(typeid(Kind))].push_back(*static_cast<const Kind *>(drawing));
      };
   }
   /// The captured records of the kind, in the order painted.
   template <class Kind> std::vector<Kind> painted() const
   {
      std::vector<Kind> out;
      auto found = mCaptured.find(std::type_index(typeid(Kind)));
      if(found != mCaptured.end())
         for(const std::any &entry : found->second)
            out.push_back(std::any_cast<Kind>(entry));
      return out;
   }
   /// Forgets the captured records (the captures stay on).
   void clearPainted() { mCaptured.clear(); }
   /// Records of the kind painted (captured or not).
   template <class Kind> int countPainted() const { return mLog->count("paint " + kindName(typeid(Kind))); }

   RecordingLog &log() { return *mLog; }
   const RecordingLog &log() const { return *mLog; }

   // ---- the canvas ----------------------------------------------------------------------------
   Wexor::F32 getWidth() const override { return width; }
   Wexor::F32 getHeight() const override { return height; }
   void setColor(const Orv::Color &color, Wexor::F32 alpha) override
   {
      mLog->record("color " + color.toRGBString() + " " + Orv::floatToString(alpha));
   }
   void drawPointVector(const std::vector<Orv::Point> &points, Orv::DrawMode mode) override
   {
      mLog->record("points " + std::to_string(points.size()) + " mode " + std::to_string(int(mode)));
      lastPoints = points;
   }
   void drawOffsetPointVector(const Orv::Point &offset, const std::vector<Orv::Point> &points,
                              Orv::DrawMode mode) override
   {
      mLog->record("offset points " + std::to_string(points.size()) + " by " + offset.toString() + " mode " +
                   std::to_string(int(mode)));
      lastPoints = points;
   }
   void drawString(Wexor::F32 x, Wexor::F32 y, Wexor::F32 size, const std::string &text) override
   {
      mLog->record("string " + text + " size " + Orv::floatToString(size) + " at " + Orv::floatToString(x) + " " +
                   Orv::floatToString(y));
   }
   void drawCenteredString(Wexor::F32 x, Wexor::F32 y, Wexor::F32 size, const std::string &text) override
   {
      mLog->record("centered string " + text + " size " + Orv::floatToString(size) + " at " +
                   Orv::floatToString(x) + " " + Orv::floatToString(y));
   }
   Wexor::F32 getStringWidth(Wexor::F32 size, const std::string &text) const override
   {
      return Wexor::F32(text.size()) * size / 2;
   }
   void drawSquare(const Orv::Point &centre, Wexor::F32 halfSize, bool filled) override
   {
      mLog->record("square " + centre.toString() + " " + Orv::floatToString(halfSize) + (filled ? " filled" : ""));
   }
   void drawCircle(const Orv::Point &centre, Wexor::F32 radius) override
   {
      mLog->record("circle " + centre.toString() + " " + Orv::floatToString(radius));
   }
   void drawFilledPolygon(const std::vector<Orv::Point> &points) override
   {
      mLog->record("polygon " + std::to_string(points.size()));
      lastPoints = points;
   }
   void paintKind(std::type_index kind, const void *drawing) override
   {
      mLog->record("paint " + kindName(kind));
      auto capturer = mCapturers.find(kind);
      if(capturer != mCapturers.end())
         capturer->second(drawing);
      runPainter(kind, drawing);
   }

   /// The points of the last point list drawn.
   std::vector<Orv::Point> lastPoints;
   Wexor::F32 width = DefaultWidth;
   Wexor::F32 height = DefaultHeight;

   /// The record type's name without its namespace ("MineDrawing").
   static std::string kindName(std::type_index kind)
   {
      int status = 0;
      char *name = abi::__cxa_demangle(kind.name(), nullptr, nullptr, &status);
      std::string text = status == 0 && name ? name : kind.name();
      std::free(name);
      size_t colons = text.rfind("::");
      return colons == std::string::npos ? text : text.substr(colons + 2);
   }

private:
   RecordingLog mOwnLog;
   RecordingLog *mLog;
   std::map<std::type_index, std::function<void(const void *)>> mCapturers;
   std::map<std::type_index, std::vector<std::any>> mCaptured;
};

}  // namespace TestSupport
