// Any bytes as what a player types for online play (a --join or --host
// argument, the dialog's fields) and as the stored last answer of the dialog:
// refused with a message or accepted as a usable host and port, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/online_choice.h"
#include "app/online_launch_args.h"

int editorMode = 0;

namespace {

// What an accepted host may hold: a name, an IPv4 or an IPv6 address (with a zone).
// A name is at most 253 long, and one more with the root's final dot.
void checkHost(const std::string& host) {
  const size_t longest = !host.empty() && host.back() == '.' ? 254 : 253;
  if (host.empty() || host.size() > longest) std::abort();
  for (char c : host) {
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                         c == '-' || c == ':' || c == '%' || c == '_';
    if (!allowed) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;

  OnlineLaunch launch;
  if (parseJoinTarget(text, launch, error)) {
    checkHost(launch.address);
    if (launch.port == 0 || launch.host) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  error.clear();
  uint16_t port = 0;
  if (parseOnlinePort(text, port, error) ? port == 0 : error.empty()) std::abort();

  std::string argument = text;
  char program[] = "grappler", host[] = "--host";
  char* argv[] = {program, host, argument.data(), nullptr};
  if (parseOnlineArguments(3, argv, launch, error) && (!launch.host || launch.port == 0)) std::abort();

  // The stored answer opens the dialog with fields its OK accepts.
  OnlineDialogFields fields = decodeOnlineSettings(text);
  if (!fields.address.empty()) {
    fields.host = false;
    if (!checkOnlineDialog(fields, launch, error)) std::abort();
    checkHost(launch.address);
  }
  fields.host = true;
  if (!checkOnlineDialog(fields, launch, error)) std::abort();
  return 0;
}
