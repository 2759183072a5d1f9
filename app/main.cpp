/*
 * Turns the program's arguments, without argv[0], into a CommandLine and answers a bad command
 * line, a help request or a version request on the console. Otherwise it stops the session bus
 * from autolaunching and returns runPlayer's status.
 */
#include "app/startup.h"
#include "core/commandline.h"
#include "core/version.h"
#include "platform/mpris.h"

#include <cstdio>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        // Arguments arrive in the locale's 8-bit encoding.
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const qor::CommandLine line = qor::parseCommandLine(arguments);
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "qor-player: %s\n%s", qPrintable(line.error),
                     qPrintable(qor::commandLineUsage()));
        // Status 2 marks a command line that could not be parsed.
        return 2;
    }
    if (line.help) {
        std::fputs(qPrintable(qor::commandLineUsage()), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("%s %s\n%s\n", qor::kAppTitle, qor::kVersion, qor::kBuildText);
        return 0;
    }
    // Before Qt starts its threads and before anything reaches for the bus.
    qor::preventSessionBusAutolaunch();
    return qor::runPlayer(argv, line);
}
