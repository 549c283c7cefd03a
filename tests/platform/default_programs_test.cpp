// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

#include "platform/default_programs.h"
#include "support/test_support.h"

namespace {

int g_argc = 1;
char g_name[] = "default_programs_test";
char* g_argv[] = {g_name, nullptr};

// An xdg-mime on PATH that records one argument a line and ends with `exitCode`.
std::string FakeXdgMime(int exitCode)
{
    // Each call makes a new directory holding an xdg-mime that writes its arguments one per line
    // to args, prints a message to stderr and exits with `exitCode`.
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string script = dir + "/xdg-mime";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << dir
                          << "/args\"\necho 'no such desktop file' >&2\nexit " << exitCode << "\n";
    chmod(script.c_str(), 0755);
    // PATH is replaced, not extended, so this fake is the only xdg-mime that can be found.
    setenv("PATH", dir.c_str(), 1);
    return dir;
}

TEST(DefaultPrograms, HandsEveryTypeToXdgMimeAsItsOwnArgument)
{
    QCoreApplication app(g_argc, g_argv);
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";

    const std::string dir = FakeXdgMime(0);
    const DefaultPrograms::Result done = DefaultPrograms::AssociateMediaTypes();
    EXPECT_TRUE(done.ok) << done.message.toStdString();
    QFile args(QString::fromStdString(dir + "/args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    // Each media type must arrive as a separate argument after "default" and the desktop file
    // name.
    EXPECT_EQ(lines, QStringList({"default", "pelmora.desktop"}) + DefaultPrograms::MediaTypes());
    // The success message must mention how many types were associated.
    EXPECT_TRUE(done.message.contains(QString::number(DefaultPrograms::MediaTypes().size())));

    FakeXdgMime(3);
    const DefaultPrograms::Result failed = DefaultPrograms::AssociateMediaTypes();
    EXPECT_FALSE(failed.ok);
    // On a non-zero exit, the tool's stderr text must end up in the message.
    EXPECT_TRUE(failed.message.contains("no such desktop file")) << failed.message.toStdString();

    // With only an empty directory on PATH, xdg-mime cannot be found, and the message must point
    // at xdg-utils.
    setenv("PATH", pelmora_test::MakeTempDir().c_str(), 1);
    const DefaultPrograms::Result missing = DefaultPrograms::AssociateMediaTypes();
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.message.contains("xdg-utils"));
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
