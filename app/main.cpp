// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>

#include <QApplication>
#include <QStringList>
#include <QtGlobal>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include "app/command_line_parser.h"
#include "app/commands/manual_page.h"
#include "app/pelmora_app.h"

namespace {

// X11 only: SDL cannot draw into a Wayland surface of Qt's.
void PrepareDisplayEnvironment()
{
    setenv("QT_QPA_PLATFORM", "xcb", 0);  // NOLINT(concurrency-mt-unsafe): before any thread starts
    setenv("SDL_VIDEODRIVER", "x11", 0);  // NOLINT(concurrency-mt-unsafe): before any thread starts
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// The player's version and the run-time versions of the libraries it plays with.
void PrintVersion()
{
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    const unsigned lavf = avformat_version();
    const unsigned lavc = avcodec_version();
    std::printf("Pelmora %s\nFFmpeg %s (libavformat %u.%u.%u, libavcodec %u.%u.%u)\nQt %s\nSDL %d.%d.%d\n",
                CPelmoraApp::kVersion, av_version_info(), AV_VERSION_MAJOR(lavf), AV_VERSION_MINOR(lavf),
                AV_VERSION_MICRO(lavf), AV_VERSION_MAJOR(lavc), AV_VERSION_MINOR(lavc), AV_VERSION_MICRO(lavc),
                qVersion(), sdl.major, sdl.minor, sdl.patch);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const CCustomCommandLineInfo early = ParseStartupCommandLine(arguments);
    if (early.showHelp) {
        std::fputs(CommandLineHelp().c_str(), stdout);
        return 0;
    }
    if (early.showVersion) {
        PrintVersion();
        return 0;
    }
    // The build writes the manual page with this (not listed in the help).
    if (arguments.size() == 1 && arguments[0] == "--manual-page") {
        std::fputs(ManualPage(CPelmoraApp::kVersion).c_str(), stdout);
        return 0;
    }
    // Paths are made absolute before anything changes the current directory.
    arguments = AbsoluteCommandLine(arguments, CurrentDirectory());

    PrepareDisplayEnvironment();
    QApplication application(argc, argv);
    // Desktops match the window, its notifications and its remote control to pelmora.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("pelmora"));
    QStringList fullArguments{QCoreApplication::applicationFilePath()};
    for (const std::string& arg : arguments) fullArguments << QString::fromStdString(arg);

    CPelmoraApp app;
    if (!app.InitInstance(fullArguments)) {
        app.ExitInstance();
        return app.Forwarded() ? 0 : 1;
    }
    const int result = QApplication::exec();
    app.ExitInstance();
    return app.ExitCode(result);
}
