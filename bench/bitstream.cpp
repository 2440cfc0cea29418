// Bit-stream reads and writes per second by field kind, and Huffman strings per second both
// ways. The "allocs" counter counts heap allocations per value (it must stay 0).
#include "net/BitStream.h"
#include "net/Huffman.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using namespace Wexor;

namespace {
// Counts calls of the replaced operator new in the whole process. The benchmarks read it before
// and after their loops and report the difference, so set-up done before the first reading stays
// out.
std::atomic<long> gAllocations{0};
}  // namespace

// Counting replacements of the global allocation functions (malloc and free underneath).
void *operator new(std::size_t size) __attribute__((noinline));
void operator delete(void *p) noexcept __attribute__((noinline));
void operator delete(void *p, std::size_t) noexcept __attribute__((noinline));

void *operator new(std::size_t size)
{
   // Relaxed order is enough, as only the total matters and no other data is published through the
   // counter.
   gAllocations.fetch_add(1, std::memory_order_relaxed);
   // malloc may return null for a size of zero, while operator new must return a usable pointer,
   // so one byte is asked for instead.
   if(void *p = std::malloc(size ? size : 1))
      return p;
   throw std::bad_alloc();
}
// Memory comes from malloc in the replaced operator new, so both forms of delete must hand it back
// to free.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int ValuesPerPass = 256;

// The numeric values are the benchmark argument and the index into kindName's table. A new kind
// needs a case in writeOne and readOne, a name at the same position, and a place within the
// registered range.
enum Kind { Flag, Int7, Int32, Ranged, UnitFloat, SignedFloat, Float32 };

// Derives the value from the index, so every pass writes the same sequence. Widths and ranges must
// match those in readOne, or the reader loses its place in the stream.
void writeOne(BitStream &s, Kind kind, int i)
{
   switch(kind) {
   case Flag: s.writeFlag(i & 1); break;
   case Int7: s.writeInt(U32(i), 7); break;
   // The product wraps at 32 bits and so fills the high bits too: 1 gives 2654435761 and 2 gives
   // 1013904226.
   case Int32: s.writeInt(U32(i) * 2654435761u, 32); break;
   case Ranged: s.writeRangedU32(U32(i) % 1000, 0, 999); break;
   case UnitFloat: s.writeUnitFloat(F32(i % 100) / 100.0f, 10); break;
   // Maps the index onto -1.00 to 0.99: 0 gives -1, 100 gives 0 and 199 gives 0.99.
   case SignedFloat: s.writeSignedUnitFloat(F32(i % 200 - 100) / 100.0f, 8); break;
   case Float32: s.write(F32(i) * 0.25f); break;
   }
}

// Converts each kind to F32 so that BM_Read can add them all into one sum.
F32 readOne(BitStream &s, Kind kind)
{
   switch(kind) {
   case Flag: return s.readFlag();
   case Int7: return F32(s.readInt(7));
   case Int32: return F32(s.readInt(32));
   case Ranged: return F32(s.readRangedU32(0, 999));
   case UnitFloat: return s.readUnitFloat(10);
   case SignedFloat: return s.readSignedUnitFloat(8);
   case Float32: {
      F32 f;
      s.read(&f);
      return f;
   }
   }
   return 0;
}

void BM_Write(benchmark::State &state)
{
   Kind kind = Kind(state.range(0));
   PacketStream stream;
   long before = gAllocations.load();
   for(auto _ : state) {
      // Rewinding the same stream each pass keeps the written data bounded; the widest kinds take
      // 256 times 4 bytes, or 1024 bytes a pass.
      stream.reset();
      for(int i = 0; i < ValuesPerPass; i++)
         writeOne(stream, kind, i);
      benchmark::DoNotOptimize(stream.getBuffer());
   }
   state.SetItemsProcessed(state.iterations() * ValuesPerPass);
   // Allocations divided by values written, not by passes: a single allocation in each pass would
   // show as 1/256, about 0.004.
   state.counters["allocs"] = benchmark::Counter(double(gAllocations.load() - before) / (double(state.iterations()) * ValuesPerPass));
}

// Fills the stream once before timing, then rewinds and decodes the same 256 values in each pass,
// so no writing is measured.
void BM_Read(benchmark::State &state)
{
   Kind kind = Kind(state.range(0));
   PacketStream stream(PacketStream::MaxPacketSize);
   for(int i = 0; i < ValuesPerPass; i++)
      writeOne(stream, kind, i);
   long before = gAllocations.load();
   for(auto _ : state) {
      stream.setBitPosition(0);
      F32 sum = 0;
      for(int i = 0; i < ValuesPerPass; i++)
         sum += readOne(stream, kind);
      // Using the sum keeps the compiler from dropping the reads as unused work.
      benchmark::DoNotOptimize(sum);
   }
   state.SetItemsProcessed(state.iterations() * ValuesPerPass);
   state.counters["allocs"] = benchmark::Counter(double(gAllocations.load() - before) / (double(state.iterations()) * ValuesPerPass));
}

const char *kindName(int kind)
{
   // Must stay in the order of Kind, since the index is not checked.
   static const char *names[] = {"flag", "int7", "int32", "ranged0..999", "unitfloat10", "signedfloat8", "f32"};
   return names[kind];
}

// Mixes short and long strings, letter case, digits, punctuation and one repeated letter, so the
// rate is an average over varied text.
std::vector<std::string> texts()
{
   return {"Hello", "PlayerName", "the quick brown fox jumps over the lazy dog", "CTFGameType",
           "RPC_GameConnection_c2sSendChat", "A much longer chat line, with punctuation: 1, 2, 3!",
           "zzzzzzzzzzzz", "Level 7 - Bunker Buster"};
}

void BM_HuffmanWrite(benchmark::State &state)
{
   std::vector<std::string> list = texts();
   PacketStream stream;
   long before = gAllocations.load();
   for(auto _ : state) {
      stream.reset();
      // Taken by reference: a copy of each string could allocate and would then be counted against
      // the coder.
      for(const std::string &t : list)
         HuffmanStringCoder::writeString(stream, t.c_str());
      benchmark::DoNotOptimize(stream.getBuffer());
   }
   state.SetItemsProcessed(state.iterations() * long(list.size()));
   state.counters["allocs"] = benchmark::Counter(double(gAllocations.load() - before) / (double(state.iterations()) * double(list.size())));
}

void BM_HuffmanRead(benchmark::State &state)
{
   std::vector<std::string> list = texts();
   PacketStream stream(PacketStream::MaxPacketSize);
   for(const std::string &t : list)
      HuffmanStringCoder::writeString(stream, t.c_str());
   // Each string overwrites the one before; the longest sample is far shorter than the buffer.
   char buffer[256];
   long before = gAllocations.load();
   for(auto _ : state) {
      stream.setBitPosition(0);
      for(size_t i = 0; i < list.size(); i++)
         HuffmanStringCoder::readString(stream, buffer);
      benchmark::DoNotOptimize(buffer);
   }
   state.SetItemsProcessed(state.iterations() * long(list.size()));
   state.counters["allocs"] = benchmark::Counter(double(gAllocations.load() - before) / (double(state.iterations()) * double(list.size())));
}

// Writes and reads back the whole list in each iteration, so one item is a full round trip of a
// string, unlike the one-way Huffman benchmarks. Allocations are not reported here.
void BM_StreamStrings(benchmark::State &state)
{
   // Whole stream strings, with the shared-prefix step.
   std::vector<std::string> list = texts();
   PacketStream stream(PacketStream::MaxPacketSize);
   char buffer[256];
   for(auto _ : state) {
      stream.reset();
      for(const std::string &t : list)
         stream.writeString(t.c_str());
      stream.setBitPosition(0);
      for(size_t i = 0; i < list.size(); i++)
         stream.readString(buffer);
      benchmark::DoNotOptimize(buffer);
   }
   state.SetItemsProcessed(state.iterations() * long(list.size()));
}

}  // namespace

// Runs once for each kind from 0 to 6, with the number shown as "kind" in the benchmark's name.
BENCHMARK(BM_Write)->DenseRange(Flag, Float32)->ArgName("kind");
BENCHMARK(BM_Read)->DenseRange(Flag, Float32)->ArgName("kind");
BENCHMARK(BM_HuffmanWrite);
BENCHMARK(BM_HuffmanRead);
BENCHMARK(BM_StreamStrings);

// Written out instead of using the library's main macro so that the report's header can list what
// each kind number means. The labels are added before the run because the header is printed when
// it starts.
int main(int argc, char **argv)
{
   benchmark::Initialize(&argc, argv);
   for(int k = Flag; k <= Float32; k++)
      benchmark::AddCustomContext(std::string("kind ") + std::to_string(k), kindName(k));
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
