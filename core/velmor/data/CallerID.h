#pragma once

namespace velmor::data {

// The identity of whoever makes a change: compared by address only. A sender embeds one and
// passes it with every command; callback lists skip the subscriptions made with the same one,
// so that a sender does not hear of its own changes.
struct CallerID {};

}  // namespace velmor::data
