// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/path_is_url.h"

#include <uriparser/Uri.h>

bool PathIsURL(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    UriUriA uri;
    const char* error = nullptr;
    if (uriParseSingleUriA(&uri, utf8.constData(), &error) != URI_SUCCESS) return false;
    // uriparser leaves the scheme's first pointer null when there is no scheme; the length is the
    // pointer difference, so "http" counts 4.
    const bool hasScheme = uri.scheme.first && uri.scheme.afterLast - uri.scheme.first >= 2;
    uriFreeUriMembersA(&uri);
    return hasScheme;
}
