// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/charset_detect.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}
#include <uchardet/uchardet.h>

#include "media/charset_convert.h"

namespace MediaPlayer {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool HasByteOrderMark(const uint8_t* d, size_t n)
{
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) return true;
    if (n >= 2 && ((d[0] == 0xFF && d[1] == 0xFE) || (d[0] == 0xFE && d[1] == 0xFF)))
        return true;  // UTF-16 either way, and UTF-32LE, which starts the same
    return n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0xFE && d[3] == 0xFF;
}

// Text in any 8-bit charset or UTF-8 has no NUL bytes; UTF-16 has one in every ASCII character.
// The side the zeros fall on tells the byte order. uchardet misses UTF-16 without a mark.
std::string GuessUtf16WithoutMark(const uint8_t* d, size_t n)
{
    size_t zeroEven = 0, zeroOdd = 0;
    for (size_t i = 0; i < n; ++i) {
        if (d[i] == 0) ++(i % 2 ? zeroOdd : zeroEven);
    }
    if (zeroEven + zeroOdd == 0) return {};
    const size_t even = n & ~size_t(1);
    const char* first = zeroEven > zeroOdd ? "UTF-16BE" : "UTF-16LE";
    const char* second = zeroEven > zeroOdd ? "UTF-16LE" : "UTF-16BE";
    if (std::max(zeroEven, zeroOdd) >= 2 * std::min(zeroEven, zeroOdd) && DecodesCleanly(d, even, first)) return first;
    if (zeroEven == zeroOdd && DecodesCleanly(d, even, second)) return second;
    return {};
}

// Frequent Han characters in simplified and traditional forms. Big5 bytes read as GB18030 (and the
// other way round) still decode, but into rare characters; the right reading hits this set far more.
const std::unordered_set<char32_t>& CommonHan()
{
    static const std::unordered_set<char32_t> set = [] {
        static constexpr std::string_view kText =
            "的一是不了人我在有他这這中大来來上国國个個到说說们們为為子和你地出道也时時年得就那要下以生会會"
            "自着著去之过過家学學对對可她里裡后後小么麼心多天而能好都然没沒日于於起还還发發成事只作当當想看文"
            "无無开開手十用主行方又如前所本见見经經头頭面公同三已老从從动動两兩长長知民样樣现現分将將外但身些"
            "与與高意进進把法此实實回二理美点點月明其种種声聲全工己话話儿兒者向情部正名定女问問力机機给給等几"
            "幾很业業最间間新什打便位因重被走电電四第门門相次东東政海口使教西再平真听聽世气氣信北少关關并內内"
            "加化由却卻代军軍产產入先山五太水万萬市眼体體别別处處总總才场場师師书書比住员員九笑性通目华華报報"
            "立马馬命张張活难難神数數件安表原车車白应應路期叫死常提感金何更反合放做系计計或司利受光王果亲親界"
            "及今京务務制解各任至清物台臺象记記边邊共风風战戰干接它许許八特觉覺望直服毛林题題建南度统統色字请"
            "請交爱愛让讓认認算论論百吃义義科怎元社术術结結六功指思非流每青管夫连連远遠资資队隊跟带帶花快条條"
            "院变變联聯言权權往展该該领領传傳近留红紅治决決周保达達办辦运運武半候七必城父强強步完革深区區即求"
            "品士转轉量空甚众眾技轻輕程告江语語英基派满滿式李息写寫呢识識极極令黄黃德收脸臉钱錢党黨倒未持取设"
            "設始版双雙历歷越史商千片容研像找友孩站广廣改议議形委早房音火际際则則首单單据據导導影失拿网網香似"
            "斯专專石若兵弟谁誰校读讀志飞飛观觀争爭究包组組造落视視济濟喜离離虽雖坏壞兴興切嗎吗啊吧呀哪您謝谢";
        std::unordered_set<char32_t> s;
        for (size_t i = 0; i + 2 < kText.size(); i += 3) {  // every character here is 3 bytes of UTF-8
            const auto b0 = static_cast<unsigned char>(kText[i]), b1 = static_cast<unsigned char>(kText[i + 1]),
                       b2 = static_cast<unsigned char>(kText[i + 2]);
            s.insert(char32_t((b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F)));
        }
        return s;
    }();
    return set;
}

size_t CountCommonHan(const std::string& utf8)
{
    const auto& common = CommonHan();
    size_t hits = 0;
    for (size_t i = 0; i + 2 < utf8.size();) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if ((b0 & 0xF0) == 0xE0) {
            const char32_t cp = char32_t((b0 & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F));
            hits += common.count(cp);
            i += 3;
        } else {
            i += b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : 4;
        }
    }
    return hits;
}

// uchardet answers GB18030 for Big5 text; both decode, so let the common characters decide.
std::string ChooseChineseCharset(const uint8_t* d, size_t n, const std::string& answer)
{
    const auto asGb = ConvertToUtf8(d, n, answer);
    for (const char* big5 : {"BIG5", "BIG5-HKSCS"}) {
        const auto asBig5 = ConvertToUtf8(d, n, big5);
        if (!asBig5) continue;
        if (!asGb || CountCommonHan(*asBig5) > CountCommonHan(*asGb)) return big5;
        break;
    }
    return answer;
}

bool HasC1Bytes(const uint8_t* d, size_t n)
{
    return std::any_of(d, d + n, [](uint8_t b) { return b >= 0x80 && b <= 0x9F; });
}

// The ISO 8859 parts have control codes at 0x80-0x9F, which text never holds; the Windows code page
// of the same script has printable characters there (quotes, dashes, letters). uchardet answers
// ISO-8859-9 for windows-1254 text, for one.
std::string PreferWindowsCodePage(const uint8_t* d, size_t n, const std::string& answer)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kPairs = {{
        {"ISO-8859-1", "WINDOWS-1252"},
        {"ISO-8859-15", "WINDOWS-1252"},
        {"ISO-8859-2", "WINDOWS-1250"},
        {"ISO-8859-7", "WINDOWS-1253"},
        {"ISO-8859-8", "WINDOWS-1255"},
        {"ISO-8859-9", "WINDOWS-1254"},
    }};
    for (const auto& [iso, windows] : kPairs) {
        if (EqualsNoCase(answer, iso)) {
            std::string w(windows);
            if (HasC1Bytes(d, n) && DecodesCleanly(d, n, w)) return w;
            break;
        }
    }
    return answer;
}

std::string CorrectAnswer(const uint8_t* d, size_t n, const std::string& answer)
{
    if (EqualsNoCase(answer, "GB18030") || EqualsNoCase(answer, "GB2312") || EqualsNoCase(answer, "GBK"))
        return ChooseChineseCharset(d, n, answer);
    return PreferWindowsCodePage(d, n, answer);
}

}  // namespace

std::string DetectCharset(uchardet* detector, const uint8_t* data, size_t size)
{
    if (size == 0) return {};
    if (HasByteOrderMark(data, size))
        return {};  // FFmpeg's text reader converts marked text to UTF-8; a charset would convert it twice
    if (std::string utf16 = GuessUtf16WithoutMark(data, size); !utf16.empty()) return utf16;

    std::string answer;
    uchardet_reset(detector);
    if (uchardet_handle_data(detector, reinterpret_cast<const char*>(data), size) == 0) {
        uchardet_data_end(detector);
        answer = uchardet_get_charset(detector);
    }
    if (!answer.empty()) answer = CorrectAnswer(data, size, answer);

    // The answer must decode every byte, or FFmpeg drops the lines it fails on. The last fallback
    // maps every byte to a character, so each line shows, if perhaps with wrong letters.
    for (const std::string& candidate : {answer, std::string("UTF-8"), std::string("WINDOWS-1252")}) {
        if (!candidate.empty() && DecodesCleanly(data, size, candidate)) return candidate;
    }
    return "ISO-8859-1";
}

std::string DetectCharset(const uint8_t* data, size_t size)
{
    std::unique_ptr<uchardet, void (*)(uchardet*)> detector(uchardet_new(), uchardet_delete);
    if (!detector) return {};
    return DetectCharset(detector.get(), data, size);
}

void CodePageDetect::DetectorDeleter::operator()(uchardet* d) const
{
    uchardet_delete(d);
}

CodePageDetect::CodePageDetect(const char* path) : m_detector(uchardet_new())
{
    // Paths are UTF-8 here, as the C library expects; no wide-character open is needed.
    if (path) m_file.reset(std::fopen(path, "rb"));
}

CodePageDetect::~CodePageDetect() = default;

std::optional<std::string> CodePageDetect::Detect()
{
    if (!m_file || !m_detector) return std::nullopt;
    FILE* f = m_file.get();
    if (std::fseek(f, 0, SEEK_END) != 0) return std::nullopt;
    const long length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) return std::nullopt;
    if (length > kMaxCharsetDetectBytes) {
        av_log(nullptr, AV_LOG_WARNING, "Subtitle file too large for charset detection (%ld bytes)\n", length);
        return std::nullopt;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(length) + 1, 0);
    if (std::fread(buffer.data(), 1, static_cast<size_t>(length), f) != static_cast<size_t>(length))
        return std::nullopt;
    std::string name = DetectCharset(m_detector.get(), buffer.data(), static_cast<size_t>(length));
    av_log(nullptr, AV_LOG_VERBOSE, "Detected subtitle charset: \"%s\"\n", name.c_str());
    return name;
}

}  // namespace MediaPlayer
