// Figures for the exchange links: how fast the serial notifications and the
// TCP hand-offs carry text to an owner that handles them one at a time, and
// how long a stop of the TCP link takes while its worker waits.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "ExchangeStandIn.h"
#include "NotifyQueue.h"
#include "PtyPair.h"
#include "Serial.h"
#include "TCPSocket.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Converts a steady-clock span to fractional seconds.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A writer thread pushes 4096-byte blocks into the pty while this thread dispatches notifications;
// 1 << 20 bytes is exactly 256 blocks.
void SerialThroughput(std::size_t total) {
  kx::test::PtyPair pty;
  std::size_t received = 0, notifications = 0;
  // Set after the Serial is built, because the queue's handler has to exist first; the handler
  // only dereferences it during dispatch, which comes after the assignment.
  kx::Serial* port = nullptr;
  kx::NotifyQueue queue([&](uint32_t, uintptr_t, intptr_t) {
    ++notifications;
    received += port->Read(30).size();  // as the capture window reads
  });
  kx::Serial serial(&queue);
  port = &serial;
  if (!serial.Open(pty.SlavePath()) || !serial.EnableEvents(kx::EV_RXCHAR)) {
    std::printf("serial: cannot open %s: %s\n", pty.SlavePath().c_str(), serial.ErrorDesc().c_str());
    return;
  }
  const std::string block(4096, 'S');
  const auto start = Clock::now();
  std::thread exchange([&] {
    for (std::size_t sent = 0; sent < total; sent += block.size()) pty.Write(block);
  });
  while (received < total && Clock::now() - start < 60s) queue.WaitAndDispatch(100ms);
  const double secs = Seconds(Clock::now() - start);
  exchange.join();
  serial.Close();
  // 960 bytes per second is a 9600 baud line at ten bits per byte.
  std::printf("serial: %zu bytes in %.3f s = %.0f bytes/s (%.0fx a 9600 baud line), %zu notifications\n", received,
              secs, received / secs, received / secs / 960.0, notifications);
}

void TcpThroughput(int lines) {
  kx::test::ExchangeStandIn exchange;
  int handed = 0;
  // Only WM_TCPDATA hand-offs are counted, and the wait below treats each one as one line.
  kx::NotifyQueue queue([&](uint32_t msg, uintptr_t, intptr_t) { handed += msg == kx::WM_TCPDATA; });
  kx::TCPSocket link(&queue);
  link.cIPAddress = exchange.kAddress;
  link.wPort = exchange.Port();
  link.EnableEvents();
  // Timing starts only after the link has logged in, so the login is not part of the rate.
  if (!exchange.WaitForLogins(1)) {
    std::printf("tcp: no login\n");
    return;
  }
  std::string text;
  for (int i = 0; i < lines; ++i) text += "01/02/2026 10:15 201 08123456789 00:01:05 line " + std::to_string(i) + "\r\n";
  const auto start = Clock::now();
  // The text is sent from its own thread so this thread can dispatch hand-offs while it arrives.
  std::thread sender([&] { exchange.SendRaw(text); });
  while (handed < lines && Clock::now() - start < 60s) queue.WaitAndDispatch(100ms);
  const double secs = Seconds(Clock::now() - start);
  sender.join();
  std::printf("tcp: %d lines in %.3f s = %.0f lines/s\n", handed, secs, handed / secs);
}

void TcpStopLatency(int rounds) {
  kx::test::ExchangeStandIn exchange;
  // No handler: nothing is dispatched here, only the duration of DisableEvents is measured.
  kx::NotifyQueue queue(nullptr);
  double worst = 0, sum = 0;
  for (int i = 0; i < rounds; ++i) {
    kx::TCPSocket link(&queue);
    link.cIPAddress = exchange.kAddress;
    link.wPort = exchange.Port();
    link.EnableEvents();
    exchange.WaitForLogins(i + 1);
    exchange.WaitForPolls(1);  // the worker now waits in a receive of 10 s
    const auto start = Clock::now();
    link.DisableEvents();
    const double ms = Seconds(Clock::now() - start) * 1000;
    worst = std::max(worst, ms);
    sum += ms;
  }
  std::printf("tcp stop while receiving: mean %.2f ms, worst %.2f ms over %d stops\n", sum / rounds, worst, rounds);
}

}  // namespace

int main() {
  SerialThroughput(1 << 20);
  TcpThroughput(20000);
  TcpStopLatency(20);
  return 0;
}
