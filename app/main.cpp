#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QStringList>

#include "app/command_line_parser.h"
#include "app/pelmora_app.h"

namespace {

// X11 only: SDL cannot draw into a Wayland surface of Qt's.
void PrepareDisplayEnvironment()
{
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    setenv("SDL_VIDEODRIVER", "x11", 0);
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

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (ParseStartupCommandLine(arguments).showHelp) {
        std::fputs(CommandLineHelp(), stdout);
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
