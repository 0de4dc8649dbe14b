#include "viewer/rtf_text.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_decode.h"

namespace kelvra {
namespace {

// Destinations whose text is not shown.
bool HiddenDestination(std::string_view word) {
  // Names are compared exactly. A listed destination hides its whole group, nested groups
  // included, because each new group copies its parent's state on '{'.
  static constexpr std::string_view kHidden[] = {
      "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer", "headerl", "headerr",
      "footerl", "footerr", "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator",
      "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore", "object", "field_inst",
      "fldinst", "filetbl", "pgdsctbl", "nonshppict", "bkmkstart", "bkmkend"};
  for (std::string_view h : kHidden)
    if (word == h) return true;
  return false;
}

void AppendCodePoint(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Returns -1 for any character that is not a hex digit, so callers can test both digits before
// combining them.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct TGroupState {
  bool hidden = false;
  int skipAfterUnicode = 1;  // \ucN
};

}  // namespace

std::string RtfToPlainText(std::string_view rtf) {
  std::string out;
  std::string bytes;  // \'hh bytes, decoded as Windows-1252 when flushed
  // Must run before anything else is appended to out, so that buffered bytes keep their place in
  // the text.
  auto flush = [&] {
    if (!bytes.empty()) {
      out += DecodeOutsideText(bytes);
      bytes.clear();
    }
  };
  // The bottom entry is never popped, so stray closing braces cannot empty the stack and
  // stack.back() stays valid.
  std::vector<TGroupState> stack{TGroupState{}};
  int skipChars = 0;  // fallback characters after \uN
  size_t i = 0;
  const size_t n = rtf.size();
  auto emit = [&](char c) {
    if (stack.back().hidden) return;
    if (skipChars > 0) {
      --skipChars;
      return;
    }
    flush();
    out += c;
  };
  while (i < n) {
    const char c = rtf[i];
    if (c == '{') {
      stack.push_back(stack.back());
      ++i;
      continue;
    }
    if (c == '}') {
      if (stack.size() > 1) stack.pop_back();
      ++i;
      continue;
    }
    // Raw line ends in the source are not text; only \par, \line, \row or an escaped line end
    // produce one.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      emit(c);
      ++i;
      continue;
    }
    // A control word or symbol.
    ++i;
    // A lone backslash at the very end stops the scan.
    if (i >= n) break;
    const char s = rtf[i];
    if (s == '\\' || s == '{' || s == '}') {
      emit(s);
      ++i;
      continue;
    }
    if (s == '\'') {
      // Needs two hex digits after the quote. A decoded byte counts as one fallback character,
      // like an emitted one.
      if (i + 2 < n && HexValue(rtf[i + 1]) >= 0 && HexValue(rtf[i + 2]) >= 0) {
        const char byte = static_cast<char>(HexValue(rtf[i + 1]) * 16 + HexValue(rtf[i + 2]));
        if (!stack.back().hidden) {
          if (skipChars > 0)
            --skipChars;
          else
            bytes += byte;
        }
        i += 3;
      } else {
        ++i;  // a cut-off \'h: its digit is not text
        if (i < n && HexValue(rtf[i]) >= 0) ++i;
      }
      continue;
    }
    // \* hides the group outright, whatever destination word follows.
    if (s == '*') {
      stack.back().hidden = true;  // an optional destination we do not know
      ++i;
      continue;
    }
    if (s == '~') {
      emit(' ');
      ++i;
      continue;
    }
    if (s == '\r' || s == '\n') {  // "\" at a line end is a paragraph
      emit('\n');
      ++i;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(s))) {
      ++i;  // \- \_ \| and the like
      continue;
    }
    const size_t wordStart = i;
    while (i < n && std::isalpha(static_cast<unsigned char>(rtf[i]))) ++i;
    const std::string_view word = rtf.substr(wordStart, i - wordStart);
    bool hasParam = false;
    long param = 0;
    bool negative = false;
    if (i < n && rtf[i] == '-') {
      negative = true;
      ++i;
    }
    int digits = 0;
    // Only the first nine digits build the value, so param fits in a long even where that is 32
    // bits; longer runs are still consumed.
    while (i < n && std::isdigit(static_cast<unsigned char>(rtf[i]))) {
      if (digits < 9) param = param * 10 + (rtf[i] - '0');
      ++digits;
      ++i;
      hasParam = true;
    }
    if (negative) param = -param;
    if (i < n && rtf[i] == ' ') ++i;  // the delimiter belongs to the word

    if (word == "par" || word == "line" || word == "row") {
      emit('\n');
    } else if (word == "tab" || word == "cell") {
      emit('\t');
    } else if (word == "emdash") {
      if (!stack.back().hidden) flush(), AppendCodePoint(out, 0x2014);
    } else if (word == "endash") {
      if (!stack.back().hidden) flush(), AppendCodePoint(out, 0x2013);
    } else if (word == "bullet") {
      if (!stack.back().hidden) flush(), AppendCodePoint(out, 0x2022);
    } else if (word == "uc" && hasParam) {
      stack.back().skipAfterUnicode = static_cast<int>(param < 0 ? 0 : param > 8 ? 8 : param);
    } else if (word == "u" && hasParam) {
      if (!stack.back().hidden) {
        flush();
        AppendCodePoint(out, static_cast<uint32_t>(param < 0 ? param + 65536 : param) & 0xFFFF);
        // skipChars is a single counter that neither '{' nor '}' resets.
        skipChars = stack.back().skipAfterUnicode;
      }
    } else if (HiddenDestination(word)) {
      stack.back().hidden = true;
    }
  }
  // Bytes left at the very end are decoded too.
  flush();
  return out;
}

}  // namespace kelvra
