// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/signal_quit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include <QSocketNotifier>

namespace {

// The pipe is shared by all instances and created once. The signal handler writes to index 1, and
// the notifier watches index 0 in the event loop.
int g_pipe[2] = {-1, -1};
// Holds the first signal received and stays 0 until then; later signals never replace it.
std::atomic<int> g_signal{0};

void Handler(int signal)
{
    int expected = 0;
    // The first signal is stored. Any later one, once this holds a value, calls _exit with its own
    // number.
    if (!g_signal.compare_exchange_strong(expected, signal)) _exit(signal);  // second signal: the user insists
    // The handler does no more than one write() of a single byte. A failed write is ignored, since
    // the stored signal number is what OnReadable reports.
    const char byte = static_cast<char>(signal);
    const ssize_t ignored = write(g_pipe[1], &byte, 1);
    (void)ignored;
}

}  // namespace

CSignalQuit::CSignalQuit(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    // If pipe2 fails, no handlers are installed and the signals keep their default action.
    // Non-blocking ends keep the handler from stalling and let the drain loop stop.
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CSignalQuit::OnReadable);
    struct sigaction action {};
    action.sa_handler = &Handler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls are restarted rather than failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

CSignalQuit::~CSignalQuit()
{
    // Restores the default actions, so a signal after destruction ends the process without
    // touching the pipe.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

int CSignalQuit::ReceivedSignal()
{
    return g_signal.load();
}

void CSignalQuit::OnReadable()
{
    char byte = 0;
    // Drains every queued byte, then reports the stored first signal rather than the bytes read.
    while (read(g_pipe[0], &byte, 1) == 1) {}
    if (m_onSignal) m_onSignal(g_signal.load());
}
