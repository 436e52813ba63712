#pragma once

#include <functional>

// The standard error of the process, where C libraries print their own notes.
namespace ErrorOutput {

// Runs the call with whatever is written to the standard error meanwhile thrown away: for a
// library whose notes the program's own messages say better.
void runSilenced(const std::function<void()> &call);

} // namespace ErrorOutput
