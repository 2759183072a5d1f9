#pragma once

namespace qor {

struct CommandLine;

// Runs the player: hands the command line to a copy that already runs, or becomes the
// running copy and returns when its main window closes. argv is the program's own, parsed
// into line.
int runPlayer(char** argv, const CommandLine& line);

} // namespace qor
