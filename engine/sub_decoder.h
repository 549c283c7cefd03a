#pragma once

#include "engine/decoder.h"
#include "media/ass_context.h"

namespace MediaPlayer {

// The subtitle decoder: a Decoder whose stream may also feed libass. Bitmap subtitles are drawn
// from its frame queue, text subtitles from the libass track its context holds.
class CSubDecoder : public Decoder {
public:
    AssContext& Ass() { return m_ass; }

    // Seek flush: the packet queue and the events of the libass track go, the flush packet comes.
    void FlushForSeek() override;
    // Closing the stream: the thread stops, decoder and libass objects are freed.
    void Close();

private:
    AssContext m_ass;
};

}  // namespace MediaPlayer
