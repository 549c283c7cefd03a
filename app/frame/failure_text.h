// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The words a user reads for an engine's failure code (a negative FFmpeg code): network failures in
// plain terms, everything else as FFmpeg says it; empty for a code that is no failure.
QString FailureReason(int result);
