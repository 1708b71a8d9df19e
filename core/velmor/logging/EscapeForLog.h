#pragma once

#include <string>
#include <string_view>

namespace velmor::logging {

// Text that came from outside the process (a path handed over by another program, say) as it
// may stand in a log line: control characters (C0, DEL and the UTF-8 encoded C1 range) become
// "\xHH" per byte and a backslash becomes "\\", so a line can neither be split nor forged and
// the escapes stay unambiguous. Everything else, other UTF-8 included, is kept.
std::string EscapeForLog(std::string_view text);

}  // namespace velmor::logging
