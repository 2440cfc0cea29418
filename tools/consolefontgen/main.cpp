// plaxor-consolefontgen: writes the console's glyph table (client/game/ConsoleFontData.cpp) from the
// public-domain 6x13 fixed font of Debian's xfonts-base:
//
//   plaxor-consolefontgen /usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz > client/game/ConsoleFontData.cpp
//
// The font file is an X11 portable compiled font (PCF), gzipped: a table of contents, then tables
// of glyph metrics, glyph bitmaps and the encoding (character code to glyph). Every table starts
// with a format word that says the byte order of its numbers, the bit order of its bitmap bytes
// and the padding of each bitmap row. The table holds, for the characters 32 to 199, the 13 rows
// of each 6-pixel cell from the top, one byte a row with the leftmost pixel in bit 5; a glyph
// sits in its cell at the font's baseline (ascent 11 above it). Characters the font lacks stay
// blank.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int FirstCode = 32;
constexpr int GlyphCount = 168;
constexpr int CellWidth = 6;
constexpr int CellHeight = 13;

enum TableType : uint32_t {
   Accelerators = 1u << 1,
   Metrics = 1u << 2,
   Bitmaps = 1u << 3,
   Encodings = 1u << 5,
};

constexpr uint32_t ByteMsbFirst = 1u << 2;
constexpr uint32_t BitMsbFirst = 1u << 3;
constexpr uint32_t CompressedMetrics = 0x100;

struct Reader {
   const std::vector<uint8_t> &bytes;
   size_t pos = 0;
   bool bigEndian = false;
   bool ok = true;

   uint32_t u8()
   {
      if(pos >= bytes.size()) {
         ok = false;
         return 0;
      }
      return bytes[pos++];
   }
   uint32_t u16()
   {
      uint32_t a = u8(), b = u8();
      return bigEndian ? (a << 8) | b : (b << 8) | a;
   }
   uint32_t u32()
   {
      uint32_t a = u8(), b = u8(), c = u8(), d = u8();
      return bigEndian ? (a << 24) | (b << 16) | (c << 8) | d : (d << 24) | (c << 16) | (b << 8) | a;
   }
   int32_t s16() { return int16_t(u16()); }
   int32_t s32() { return int32_t(u32()); }
};

struct Table {
   uint32_t type, format, size, offset;
};

struct GlyphMetrics {
   int left, right, width, ascent, descent;
};

bool readGzip(const char *path, std::vector<uint8_t> &out)
{
   gzFile file = gzopen(path, "rb");
   if(!file)
      return false;
   uint8_t buffer[65536];
   int n;
   while((n = gzread(file, buffer, sizeof(buffer))) > 0)
      out.insert(out.end(), buffer, buffer + n);
   gzclose(file);
   return n == 0 && !out.empty();
}

// Starts reading a table: its own format word first (always least significant byte first).
Reader openTable(const std::vector<uint8_t> &bytes, const Table &table, uint32_t &format)
{
   Reader r{bytes, table.offset};
   format = r.u32();
   r.bigEndian = (format & ByteMsbFirst) != 0;
   return r;
}

}  // namespace

int main(int argc, char **argv)
{
   if(argc != 2) {
      std::fprintf(stderr, "usage: plaxor-consolefontgen FONT.pcf.gz > ConsoleFontData.cpp\n");
      return 2;
   }
   std::vector<uint8_t> bytes;
   if(!readGzip(argv[1], bytes)) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 1;
   }

   Reader header{bytes};
   if(header.u32() != 0x70636601u) {  // "\1fcp"
      std::fprintf(stderr, "%s is not a PCF font\n", argv[1]);
      return 1;
   }
   const uint32_t tableCount = header.u32();
   std::vector<Table> tables;
   for(uint32_t i = 0; i < tableCount && header.ok; i++) {
      Table t;
      t.type = header.u32();
      t.format = header.u32();
      t.size = header.u32();
      t.offset = header.u32();
      tables.push_back(t);
   }
   auto find = [&](uint32_t type) -> const Table * {
      for(const Table &t : tables)
         if(t.type == type)
            return &t;
      return nullptr;
   };
   const Table *acceleratorTable = find(Accelerators);
   const Table *metricsTable = find(Metrics);
   const Table *bitmapTable = find(Bitmaps);
   const Table *encodingTable = find(Encodings);
   if(!acceleratorTable || !metricsTable || !bitmapTable || !encodingTable) {
      std::fprintf(stderr, "%s lacks a table the console needs\n", argv[1]);
      return 1;
   }

   uint32_t format;
   Reader acc = openTable(bytes, *acceleratorTable, format);
   acc.pos += 8;  // the eight flag bytes
   const int fontAscent = acc.s32();

   Reader met = openTable(bytes, *metricsTable, format);
   std::vector<GlyphMetrics> metrics;
   const bool compressed = (format & CompressedMetrics) != 0;
   const uint32_t metricCount = compressed ? met.u16() : met.u32();
   for(uint32_t i = 0; i < metricCount && met.ok; i++) {
      GlyphMetrics m;
      if(compressed) {
         m.left = int(met.u8()) - 0x80;
         m.right = int(met.u8()) - 0x80;
         m.width = int(met.u8()) - 0x80;
         m.ascent = int(met.u8()) - 0x80;
         m.descent = int(met.u8()) - 0x80;
      }
      else {
         m.left = met.s16();
         m.right = met.s16();
         m.width = met.s16();
         m.ascent = met.s16();
         m.descent = met.s16();
         met.u16();  // attributes
      }
      metrics.push_back(m);
   }

   Reader bit = openTable(bytes, *bitmapTable, format);
   const uint32_t bitmapCount = bit.u32();
   std::vector<uint32_t> offsets;
   for(uint32_t i = 0; i < bitmapCount && bit.ok; i++)
      offsets.push_back(bit.u32());
   for(int i = 0; i < 4; i++)
      bit.u32();  // the bitmap sizes for the four paddings
   const size_t bitmapStart = bit.pos;
   const int rowPad = 1 << (format & 3);
   const bool msbBits = (format & BitMsbFirst) != 0;

   Reader enc = openTable(bytes, *encodingTable, format);
   const int minCode = enc.s16();
   const int maxCode = enc.s16();
   const int minByte1 = enc.s16();
   const int maxByte1 = enc.s16();
   enc.s16();  // default character
   std::vector<uint32_t> glyphOfCode;
   const int encodingCount = (maxCode - minCode + 1) * (maxByte1 - minByte1 + 1);
   for(int i = 0; i < encodingCount && enc.ok; i++)
      glyphOfCode.push_back(enc.u16());

   if(!acc.ok || !met.ok || !bit.ok || !enc.ok || metrics.size() != offsets.size() || minByte1 != 0) {
      std::fprintf(stderr, "%s is cut short or not a single-byte font\n", argv[1]);
      return 1;
   }

   uint8_t cells[GlyphCount][CellHeight] = {};
   for(int n = 0; n < GlyphCount; n++) {
      const int code = FirstCode + n;
      if(code < minCode || code > maxCode)
         continue;
      const uint32_t glyph = glyphOfCode[code - minCode];
      if(glyph == 0xFFFF || glyph >= metrics.size())
         continue;
      const GlyphMetrics &m = metrics[glyph];
      const int width = m.right - m.left;
      const int height = m.ascent + m.descent;
      const int stride = ((width + 7) / 8 + rowPad - 1) / rowPad * rowPad;
      for(int row = 0; row < height; row++) {
         const int cellRow = fontAscent - m.ascent + row;
         if(cellRow < 0 || cellRow >= CellHeight)
            continue;
         for(int x = 0; x < width; x++) {
            const size_t at = bitmapStart + offsets[glyph] + size_t(row * stride + x / 8);
            if(at >= bytes.size())
               continue;
            const uint8_t b = bytes[at];
            const bool set = msbBits ? (b >> (7 - x % 8)) & 1 : (b >> (x % 8)) & 1;
            const int cellX = m.left + x;
            if(set && cellX >= 0 && cellX < CellWidth)
               cells[n][cellRow] |= uint8_t(1 << (CellWidth - 1 - cellX));
         }
      }
   }

   std::printf("// The console's glyphs: the 6x13 fixed font of Debian's xfonts-base (public domain), written by\n");
   std::printf("// tools/consolefontgen from 6x13-ISO8859-1.pcf.gz. Do not edit; run the generator again.\n");
   std::printf("#include \"client/game/ConsoleFont.h\"\n\n");
   std::printf("namespace Orv {\n\n");
   std::printf("const U8 gConsoleFontRows[ConsoleFontGlyphCount][ConsoleFontCellHeight] = {\n");
   for(int n = 0; n < GlyphCount; n++) {
      std::printf("   {");
      for(int row = 0; row < CellHeight; row++)
         std::printf("%s0x%02x", row ? ", " : "", cells[n][row]);
      const int code = FirstCode + n;
      if(code >= 33 && code <= 126 && code != '\\')
         std::printf("},  // %d '%c'\n", code, char(code));
      else
         std::printf("},  // %d\n", code);
   }
   std::printf("};\n\n}  // namespace Orv\n");
   return 0;
}
