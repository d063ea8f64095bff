#pragma once

namespace kx {

// A process-wide "notifications wait for the owner's thread" signal. Link
// queues raise it whenever they queue a notification; a wait on the owner's
// thread that must not hold them up (an upload waiting for its server)
// includes the descriptor and runs the owner's events as soon as it becomes
// readable, instead of at its next regular turn.
void SignalEventsWaiting();  // any thread
// Readable from a signal until ClearEventsWaiting; -1 when the system
// refused an eventfd (the waits then fall back on their regular turns).
int EventsWaitingFd();
void ClearEventsWaiting();

}  // namespace kx
