// Network library speeds: datagrams handled per second by NetInterface::receivePackets on
// loopback, client-puzzle solving at the default difficulty, and puzzle checks on the server.
#include "net/Crypto.h"
#include "net/NetInterface.h"
#include "net/Random.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Wexor;

namespace {

class CountingInterface : public NetInterface {
public:
   U64 handled = 0;
   explicit CountingInterface(const Address &a) : NetInterface(a) {}
   void handlePacket(const Address &address, BitStream *stream) override
   {
      handled++;
      NetInterface::handlePacket(address, stream);
   }
};

// Batches small enough to fit the interface's 32 KB receive buffer.
const int Batch = 24;

void sendBatch(Socket &sender, const Address &to, const U8 *bytes, U32 length)
{
   for(int i = 0; i < Batch; i++)
      sender.sendto(to, bytes, length);
}

/// Data packets from an address with no connection: read, looked up, ignored.
void BM_ReceivePacketsUnknownSource(benchmark::State &state)
{
   CountingInterface server(Address("127.0.0.1:0"));
   Socket sender(Address("127.0.0.1:0"));
   Address to = server.getSocket().getBoundAddress();
   std::vector<U8> packet(U32(state.range(0)), 0);
   packet[0] = 0x80;
   for(auto _ : state) {
      state.PauseTiming();
      sendBatch(sender, to, packet.data(), U32(packet.size()));
      state.ResumeTiming();
      server.receivePackets();
   }
   state.SetItemsProcessed(S64(server.handled));
   state.SetBytesProcessed(S64(server.handled * packet.size()));
}
BENCHMARK(BM_ReceivePacketsUnknownSource)->Arg(16)->Arg(240)->Arg(1400);

/// Challenge requests: each one is answered with a challenge response (a hash and a send).
void BM_ReceivePacketsChallengeRequests(benchmark::State &state)
{
   CountingInterface server(Address("127.0.0.1:0"));
   Socket sender(Address("127.0.0.1:0"));
   Address to = server.getSocket().getBoundAddress();
   PacketStream request;
   request.write(U8(NetInterface::ConnectChallengeRequest));
   Nonce nonce;
   nonce.generate();
   nonce.write(&request);
   request.writeFlag(false);
   request.writeFlag(false);
   U8 drain[1500];
   U32 len;
   Address from;
   for(auto _ : state) {
      state.PauseTiming();
      while(sender.recvfrom(&from, drain, sizeof(drain), &len) == SocketResult::Ok) {
      }
      sendBatch(sender, to, request.getBuffer(), request.getBytePosition());
      state.ResumeTiming();
      server.receivePackets();
   }
   state.SetItemsProcessed(S64(server.handled));
}
BENCHMARK(BM_ReceivePacketsChallengeRequests);

/// One client puzzle at the default difficulty (17), fresh nonces each time.
void BM_SolvePuzzleDifficulty17(benchmark::State &state)
{
   U8 clientNonce[8], serverNonce[8];
   for(auto _ : state) {
      state.PauseTiming();
      randomBytes(clientNonce, 8);
      randomBytes(serverNonce, 8);
      U32 identity = randomU32();
      state.ResumeTiming();
      U32 solution = 0;
      while(!PuzzleManager::solvePuzzle(&solution, clientNonce, serverNonce, 17, identity)) {
      }
      benchmark::DoNotOptimize(solution);
   }
}
BENCHMARK(BM_SolvePuzzleDifficulty17)->Unit(benchmark::kMillisecond)->Iterations(30);

/// The server's check of a connect request's puzzle (one hash; wrong solutions are the usual
/// case for an attacker).
void BM_CheckPuzzleSolution(benchmark::State &state)
{
   PuzzleManager manager;
   manager.tick(1);
   U8 clientNonce[8];
   randomBytes(clientNonce, 8);
   U32 solution = 0;
   for(auto _ : state) {
      PuzzleResult r = manager.checkSolution(solution++, clientNonce, manager.getCurrentNonce(), 17, 1234);
      benchmark::DoNotOptimize(r);
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckPuzzleSolution);

}  // namespace

BENCHMARK_MAIN();
