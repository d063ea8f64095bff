#include "ServiceNotify.h"

namespace kx {

// Built without libsystemd: there is no manager to tell.
ServiceNotify::ServiceNotify() = default;
void ServiceNotify::Send(const std::string&) {}
void ServiceNotify::Ready() {}
void ServiceNotify::Stopping() {}
void ServiceNotify::KeepAlive() {}

}  // namespace kx
