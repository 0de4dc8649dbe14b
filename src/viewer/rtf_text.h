// Rich text shown as its plain text in the viewer's text view.
#pragma once

#include <string>
#include <string_view>

namespace kelvra {

// The visible text of an RTF document as UTF-8: paragraphs and line breaks become
// line ends, tabs stay, \'hh and \uN characters are decoded, and the font, colour and
// style tables, pictures and other hidden destinations are left out. Malformed input
// gives whatever text could be taken from it.
std::string RtfToPlainText(std::string_view rtf);

}  // namespace kelvra
