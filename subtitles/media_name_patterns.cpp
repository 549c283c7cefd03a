// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/media_name_patterns.h"

namespace MediaNamePatterns {

namespace {

// Latin-1: every byte is one character, as the texts are read.
RE2::Options PatternOptions()
{
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_case_sensitive(false);
    options.set_max_mem(64 << 20);
    return options;
}

}  // namespace

const RE2& Separators()
{
    static const RE2 pattern(R"re([-\[('*:;.,_ /!@#$%?)\]]+)re", PatternOptions());
    return pattern;
}

const RE2& SeasonEpisode()
{
    static const RE2 pattern(
        R"re(S(\d{1,2})(?:E(\d{1,2})(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?)?|E(\d{1,2})(?:[-\[('*:;.,_ /!@#$%?)\])re"
        R"re(]?E\d{1,2})?|(\d{1,2})[x#](\d{1,2})|(\d)(\d{2})|Part[-\[('*:;.,_ /!@#$%?)\]]*()(\d{1,2})|(?:Season|S)re"
        R"re(eries[-\[('*:;.,_ /!@#$%?)\]]?(\d{1,2})[-\[('*:;.,_ /!@#$%?)\]])?(\d{1,2})of\d{1,2})re",
        PatternOptions());
    return pattern;
}

const RE2& Disc()
{
    static const RE2 pattern(R"re((?:CD|DIS[CK])[-._ ]?(\d)[-\[('*:;.,_ /!@#$%?)\]]+)re", PatternOptions());
    return pattern;
}

const RE2& HearingImpaired()
{
    static const RE2 pattern(R"re([-\[('*:;.,_ /!@#$%?)\]](HI)[-\[('*:;.,_ /!@#$%?)\]].*(srt|idx|sub|ssa)$)re",
                             PatternOptions());
    return pattern;
}

const RE2& ImdbLink()
{
    static const RE2 pattern(R"re(imdb[.][a-z]{2,3}/title/tt(\d+))re", PatternOptions());
    return pattern;
}

const RE2& SubtitleSiteFile()
{
    static const RE2 pattern(R"re(addic[7t]ed)re", PatternOptions());
    return pattern;
}

const RE2& SubtitleSiteName()
{
    static const RE2 pattern(
        R"re(([^\\]+?)(?: (AU|CA|FR|JP|UK|US))?(?: [(](\d{4})[)])? - (\d{1,2})x(\d{1,2}) - ([^.]+?)[.](.+?)[.](Al)re"
        R"re(banian|Arabic|Armenian|Azerbaijani|Bengali|Bosnian|Bulgarian|Català|Chinese \(Simplified\)|Chinese \)re"
        R"re((Traditional\)|Croatian|Czech|Danish|Dutch|English|Euskera|Finnish|French|Galego|German|Greek|Hebrew)re"
        R"re(|Hungarian|Indonesian|Italian|Japanese|Korean|Macedonian|Malay|Norwegian|Persian|Polish|Portuguese|P)re"
        R"re(ortuguese \(Brazilian\)|Romanian|Russian|Serbian \(Cyrillic\)|Serbian \(Latin\)|Slovak|Slovenian|Spa)re"
        R"re(nish|Spanish \(Latin America\)|Spanish \(Spain\)|Swedish|Thai|Turkish|Urainian|Vietnamese)[-\[('*:;.)re"
        R"re(,_ /!@#$%?)\]]+(HI[.])?(C[.])?(?:updated|orig)[.]addic[t7]ed[.]com)re",
        PatternOptions());
    return pattern;
}

const RE2& FullRelease()
{
    static const RE2 pattern(
        R"re(([^\\]*?)(?:[-\[('*:;.,_ /!@#$%?)\]]+(AU|CA|FR|JP|UK|US))??[-\[('*:;.,_ /!@#$%?)\]]+(?:(?:(?:(?:DD)?)re"
        R"re(5[-._ ]1|[AS]E|[WF]S|\d{3}MB|5CH|AUDIO[-._ ]?FIXED|CHRONO|COLORIZED|DC|DUAL[-._ ]?AUDIO|DUBBED|DUPE|)re"
        R"re(DVD[-._ ]?[59]|EXTENDED|FESTIVAL|FINAL|INTERNAL|LIMITED|NFO|PROPER|RATED|READ|REAL|REMASTERED|REMUX|)re"
        R"re(REPACK|RERIP|R[1-6]|RETAIL|RETORRENT|S?TV|SUBBED|THEATRICAL|UNCUT|UNRATED|MPEG4)[-\[('*:;.,_ /!@#$%?)re"
        R"re()\]]+)+)?(?:(?:(\d{4})[-\[('*:;.,_ /!@#$%?)\]]+(?:(S\d{1,2}(?:E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\)re"
        R"re(d{1,2})?)?|E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?|\d{1,2}[x#]\d{1,2}|\d{3}|Part[-\[('*:;.,_ )re"
        R"re(/!@#$%?)\]]*\d{1,2}|(?:Season|Series[-\[('*:;.,_ /!@#$%?)\]]?\d{1,2}[-\[('*:;.,_ /!@#$%?)\]])?\d{1,2)re"
        R"re(}of\d{1,2})[-\[('*:;.,_ /!@#$%?)\]]+)?|(S\d{1,2}(?:E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?)?|)re"
        R"re(E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?|\d{1,2}[x#]\d{1,2}|\d{3}|Part[-\[('*:;.,_ /!@#$%?)\]])re"
        R"re(*\d{1,2}|(?:Season|Series[-\[('*:;.,_ /!@#$%?)\]]?\d{1,2}[-\[('*:;.,_ /!@#$%?)\]])?\d{1,2}of\d{1,2}))re"
        R"re([-\[('*:;.,_ /!@#$%?)\]]+)(?:(?:(?:(?:DD)?5[-._ ]1|[AS]E|[WF]S|\d{3}MB|5CH|AUDIO[-._ ]?FIXED|CHRONO|)re"
        R"re(COLORIZED|DC|DUAL[-._ ]?AUDIO|DUBBED|DUPE|DVD[-._ ]?[59]|EXTENDED|FESTIVAL|FINAL|INTERNAL|LIMITED|NF)re"
        R"re(O|PROPER|RATED|READ|REAL|REMASTERED|REMUX|REPACK|RERIP|R[1-6]|RETAIL|RETORRENT|S?TV|SUBBED|THEATRICA)re"
        R"re(L|UNCUT|UNRATED|MPEG4)[-\[('*:;.,_ /!@#$%?)\]]+)+)?(?:([^\\]+?)??[-\[('*:;.,_ /!@#$%?)\]]+)??)?(?:(()re"
        R"re(?:360|480|576|720|1080|2160)[pi]?)[-\[('*:;.,_ /!@#$%?)\]]+|(HD-?Rip|HD-?DVD(?:-?Rip)?|HD-?TV|PD-?TV)re"
        R"re(|DVTV|DVB(?:-?Rip)?|TV-?Rip|B[DR]Rip|Blu-?Ray|DVD-?(?:Rip|ivX)?|VIDEO-TS|DVD-?SCR|SCREENER|WEB-?DL|W)re"
        R"re(EB-?Rip|VHS|CAM|TS|R5(?:[-._ ]?LiNE)?)[-\[('*:;.,_ /!@#$%?)\]]+|(AC3|DTS(?:[-._ ]?ES)?|He-AAC|AAC-He)re"
        R"re(|AAC)[-\[('*:;.,_ /!@#$%?)\]]+|(XviD|DivX|DVDivX|[hx][-._ ]?26[45]|HEVC|AV1|Rv10|Mpeg2)[-\[('*:;.,_ )re"
        R"re(/!@#$%?)\]]+|(?:(?:DD)?5[-._ ]1|[AS]E|[WF]S|\d{3}MB|5CH|AUDIO[-._ ]?FIXED|CHRONO|COLORIZED|DC|DUAL[-)re"
        R"re(._ ]?AUDIO|DUBBED|DUPE|DVD[-._ ]?[59]|EXTENDED|FESTIVAL|FINAL|INTERNAL|LIMITED|NFO|PROPER|RATED|READ)re"
        R"re(|REAL|REMASTERED|REMUX|REPACK|RERIP|R[1-6]|RETAIL|RETORRENT|S?TV|SUBBED|THEATRICAL|UNCUT|UNRATED|MPE)re"
        R"re(G4)[-\[('*:;.,_ /!@#$%?)\]]+)+([^-\[('*:;.,_ /!@#$%?)\]\\]+)[\[(-._ )\]\\]+)re",
        PatternOptions());
    return pattern;
}

const RE2& ShortRelease()
{
    static const RE2 pattern(
        R"re(([^\\]*?)(?:[-\[('*:;.,_ /!@#$%?)\]]+(AU|CA|FR|JP|UK|US))??[-\[('*:;.,_ /!@#$%?)\]]+(?:(\d{4})[-\[(')re"
        R"re(*:;.,_ /!@#$%?)\]]+(?:(S\d{1,2}(?:E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?)?|E\d{1,2}(?:[-\[(')re"
        R"re(*:;.,_ /!@#$%?)\]]?E\d{1,2})?|\d{1,2}[x#]\d{1,2}|\d{3}|Part[-\[('*:;.,_ /!@#$%?)\]]*\d{1,2}|(?:Seaso)re"
        R"re(n|Series[-\[('*:;.,_ /!@#$%?)\]]?\d{1,2}[-\[('*:;.,_ /!@#$%?)\]])?\d{1,2}of\d{1,2})[-\[('*:;.,_ /!@#)re"
        R"re($%?)\]]+)?|(S\d{1,2}(?:E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?)?|E\d{1,2}(?:[-\[('*:;.,_ /!@#)re"
        R"re($%?)\]]?E\d{1,2})?|\d{1,2}[x#]\d{1,2}|\d{3}|Part[-\[('*:;.,_ /!@#$%?)\]]*\d{1,2}|(?:Season|Series[-\)re"
        R"re([('*:;.,_ /!@#$%?)\]]?\d{1,2}[-\[('*:;.,_ /!@#$%?)\]])?\d{1,2}of\d{1,2})[-\[('*:;.,_ /!@#$%?)\]]+))re",
        PatternOptions());
    return pattern;
}

const RE2& TitleAnd()
{
    static const RE2 pattern(R"re( and )re", PatternOptions());
    return pattern;
}

const RE2& TitlePunctuation()
{
    static const RE2 pattern(R"re( *[!?&:] *)re", PatternOptions());
    return pattern;
}

}  // namespace MediaNamePatterns
