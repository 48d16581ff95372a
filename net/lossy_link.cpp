/*
 * Relays UDP datagrams between this machine's ENet host and the outside through nonblocking
 * sockets. Datagrams ENet sends outward go through sendLater, which drops some by a seeded
 * xorshift draw and holds the rest for the configured lag. Datagrams coming in are forwarded at
 * once. Held datagrams are released only inside pump, so pump must be called often for anything
 * delayed to leave.
 */
#include "net/lossy_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

// CLOCK_MONOTONIC is not moved by wall-clock changes. For example, 5 s and 250000000 ns give 5250
// ms.
uint64_t monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

namespace {

// When hosting, a new outside address beyond this many clients gets no loopback socket, and its
// datagrams are dropped.
constexpr size_t maxClients = 16;

int openSocket(uint32_t address, uint16_t port, std::string& error) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) {
    error = std::string("cannot open a socket: ") + std::strerror(errno);
    return -1;
  }
  // Nonblocking, so the recvfrom and recv loops in pump end with -1 when nothing is waiting
  // instead of stalling.
  fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(port);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    error = "cannot use port " + std::to_string(port) + ": " + std::strerror(errno);
    close(s);
    return -1;
  }
  return s;
}

uint16_t portOf(int s) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  // After binding port 0, this reads back the port the kernel chose.
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

bool same(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

void sendNow(int s, const sockaddr_in& to, const uint8_t* data, size_t size) {
  sendto(s, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

}  // namespace

LossyLink::~LossyLink() {
  if (socket_ >= 0) close(socket_);
  for (const Client& c : clients_) close(c.socket);
}

bool LossyLink::openJoining(const sockaddr_in& remote, const LinkFaults& faults, uint16_t& relayPort,
                            std::string& error) {
  faults_ = faults;
  // An xorshift state of 0 stays 0 forever, so a zero seed is replaced by 1.
  random_ = faults.seed ? faults.seed : 1;
  remote_ = remote;
  socket_ = openSocket(INADDR_ANY, 0, error);
  if (socket_ < 0) return false;
  relayPort = portOf(socket_);
  return true;
}

bool LossyLink::openHosting(uint16_t publicPort, uint16_t enetPort, const LinkFaults& faults, std::string& error) {
  faults_ = faults;
  random_ = faults.seed ? faults.seed : 1;
  hosting_ = true;
  socket_ = openSocket(INADDR_ANY, publicPort, error);
  if (socket_ < 0) return false;
  publicPort_ = portOf(socket_);
  enet_.sin_family = AF_INET;
  enet_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  enet_.sin_port = htons(enetPort);
  enetKnown_ = true;
  return true;
}

bool LossyLink::lose() {
  // xorshift32: the same drops for the same seed.
  random_ ^= random_ << 13;
  // If the draw mod 100 is below lossPercent, the datagram is dropped: 0 never drops and 100
  // always does.
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return int(random_ % 100u) < faults_.lossPercent;
}

void LossyLink::sendLater(int s, const sockaddr_in& to, const uint8_t* data, size_t size) {
  if (lose()) return;
  if (faults_.lagMs <= 0) {
    sendNow(s, to, data, size);
    return;
  }
  // Every datagram gets the same fixed lag, so dueMs never decreases along the deque and pump may
  // release from the front only.
  held_.push_back({monotonicMs() + uint64_t(faults_.lagMs), s, to, std::vector<uint8_t>(data, data + size)});
}

void LossyLink::pump() {
  uint8_t buffer[65536];
  sockaddr_in from{};
  socklen_t n = sizeof from;
  ssize_t got;
  // Bounded: a flood cannot keep the caller here.
  for (int i = 0; i < 1000 && (n = sizeof from,
                               got = recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n)) >= 0;
       i++) {
    if (!hosting_) {
      // Datagrams from the host go straight to ENet; before ENet has sent anything, its address is
      // unknown and they are dropped.
      if (same(from, remote_)) {
        if (enetKnown_) sendNow(socket_, enet_, buffer, size_t(got));
      } else {
        // The only other sender is our own ENet host.
        enet_ = from;
        enetKnown_ = true;
        sendLater(socket_, remote_, buffer, size_t(got));
      }
      continue;
    }
    Client* client = nullptr;
    for (Client& c : clients_)
      if (same(c.outside, from)) client = &c;
    // Each outside address gets its own loopback socket, so ENet sees each outside machine as a
    // separate sender.
    if (!client && clients_.size() < maxClients) {
      std::string error;
      int s = openSocket(INADDR_LOOPBACK, 0, error);
      // The datagram is lost, and the next one from that address tries to open a socket again.
      if (s < 0) continue;
      clients_.push_back({from, s});
      client = &clients_.back();
    }
    if (client) sendNow(client->socket, enet_, buffer, size_t(got));
  }
  // ENet's replies to each client socket go out of the public socket to that client's outside
  // address, with loss and lag applied.
  for (const Client& c : clients_) {
    for (int i = 0; i < 1000; i++) {
      got = recv(c.socket, buffer, sizeof buffer, 0);
      if (got < 0) break;
      sendLater(socket_, c.outside, buffer, size_t(got));
    }
  }
  const uint64_t now = monotonicMs();
  while (!held_.empty() && held_.front().dueMs <= now) {
    const Held& h = held_.front();
    sendNow(h.socket, h.to, h.bytes.data(), h.bytes.size());
    held_.pop_front();
  }
}
