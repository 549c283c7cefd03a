# SPDX-License-Identifier: GPL-3.0-or-later
# The media types the player opens: its desktop entry and its remote control on the bus list them.
set(PELMORA_MIME_TYPES
  video/mp4 video/x-matroska video/webm video/x-msvideo video/quicktime video/mpeg video/mp2t
  video/x-flv video/ogg video/3gpp video/x-ms-wmv video/x-ms-asf video/x-ogm+ogg
  audio/mpeg audio/mp4 audio/flac audio/ogg audio/x-vorbis+ogg audio/x-opus+ogg audio/x-wav
  audio/x-matroska audio/aac audio/x-ms-wma audio/ac3 audio/webm audio/x-aiff audio/x-ape
  audio/x-wavpack
  audio/x-mpegurl application/vnd.apple.mpegurl audio/x-scpls application/xspf+xml audio/x-ms-asx
  application/vnd.ms-wpl)
string(JOIN ";" PELMORA_MIME_TYPE_TEXT ${PELMORA_MIME_TYPES})
string(JOIN "," PELMORA_MIME_TYPE_LIST ${PELMORA_MIME_TYPES})
