#pragma once
// A bad connection on purpose, for tests: a small UDP relay between this
// machine's ENet host and the other machines that delays this side's outgoing
// datagrams by a fixed time and drops a share of them, from a seeded
// generator. Incoming datagrams pass straight through.
//
// Joining: ENet talks to the relay on the loopback address; the relay talks
// to the host. Hosting: the relay listens on the public port and keeps one
// loopback socket per outside machine towards ENet's own port.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <netinet/in.h>

struct LinkFaults {
  int lagMs = 0;
  int lossPercent = 0;
  uint32_t seed = 1;
  bool any() const { return lagMs > 0 || lossPercent > 0; }
};

class LossyLink {
 public:
  ~LossyLink();
  // Joining: a relay towards `remote`; ENet connects to the loopback port returned in `relayPort`.
  bool openJoining(const sockaddr_in& remote, const LinkFaults& faults, uint16_t& relayPort, std::string& error);
  // Hosting: listens on `publicPort` (0: any free one, read it from publicPort()) and relays to
  // ENet's loopback port `enetPort`.
  bool openHosting(uint16_t publicPort, uint16_t enetPort, const LinkFaults& faults, std::string& error);
  uint16_t publicPort() const { return publicPort_; }
  // Moves whatever is waiting and due; call often.
  void pump();

 private:
  struct Held {
    uint64_t dueMs;
    int socket;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
  };
  struct Client {
    sockaddr_in outside;
    int socket;  // towards ENet
  };
  void sendLater(int socket, const sockaddr_in& to, const uint8_t* data, size_t size);
  bool lose();

  LinkFaults faults_;
  uint32_t random_ = 1;
  bool hosting_ = false;
  int socket_ = -1;  // joining: the only socket; hosting: the public one
  sockaddr_in remote_{};    // joining: the host
  sockaddr_in enet_{};      // ENet's own address (joining: learnt from its first datagram)
  bool enetKnown_ = false;
  uint16_t publicPort_ = 0;
  std::vector<Client> clients_;
  std::deque<Held> held_;
};

uint64_t monotonicMs();
