#pragma once

#include <string>

namespace velmor::tidewheel {

class SingleInstanceState;

// Handing the paths of a later start to the running instance. One message per connection on
// the socket "open.sock" in the runtime folder: the path's UTF-8 bytes, ended by the sender
// closing its end, with no terminator or length. The listener keeps messages of at most 2048
// bytes and drops longer ones whole. Both ends check that the other runs as the same user.

// Collects the arguments after the program path; an argument of two or more characters that
// both starts and ends with a double quote, or both with a single quote, loses that one pair.
// A sender hands each over in order (SendPathToRunningInstance); the running instance queues
// them all on its pending-open list. False when a sender could not hand every path over (the
// process should then exit with 1). Main thread.
[[nodiscard]] bool ForwardOrQueueArguments(SingleInstanceState& state, int argumentCount, const char* const* arguments);

// Sends one path on its own connection: connects (retrying every 10 ms for up to 50 ms),
// checks that the listener runs as this user, writes the path within 50 ms and closes. Logs
// "Sent data: <path>", or an ERROR "Failed to send, data: <path>, description: <text>,
// code: <errno>". True when the path was delivered (also when the listener's process id was
// not visible, which is logged as such a failure). Main thread of the sender.
[[nodiscard]] bool SendPathToRunningInstance(const std::string& path);

// The listener thread's body: while the state's running flag is set, serves one client after
// another, waiting up to 60 s for each client and for its message, and queues every complete,
// non-empty message of at most 2048 bytes from a peer of this user. It sees a cleared flag
// within 250 ms, also during the 10 s pause after a failure to listen. Returns 0.
int RunPipeListener(SingleInstanceState& state);

}  // namespace velmor::tidewheel
