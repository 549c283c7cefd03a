#include "engine/sub_decoder.h"

namespace MediaPlayer {

void CSubDecoder::FlushForSeek()
{
    m_ass.FlushEvents();
    Decoder::FlushForSeek();
}

void CSubDecoder::Close()
{
    Destroy();
    m_ass.FreeLibass();
}

}  // namespace MediaPlayer
