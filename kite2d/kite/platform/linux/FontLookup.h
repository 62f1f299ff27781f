#pragma once
// Which font file draws a text, in place of the platform font manager: the
// font the text rendering asks for by name, the system font, and a font
// for a character the chosen font has no glyph for. Answers come from
// fontconfig, with the fonts the application ships registered beside the
// system's.
//
// A font name is matched, ignoring case, against PostScript names, full
// names and family names (a family gives its regular face), then against
// the fonts' file names without their extension (so a freely licensed font
// shipped under the file name the application asks for is found), then
// against fontconfig's strong aliases of the name (a metric-compatible
// face, such as Nimbus Sans for Helvetica). A name none of these knows has
// no font: the caller falls back to the system font (fontconfig's
// sans-serif).
//
// Kite (main) thread only; answers are cached per name.

#include <cstdint>
#include <string>

namespace kite2d {

struct FontFile {
    std::string path; // empty: none
    int index = 0; // face index in a collection
    bool found() const { return !path.empty(); }
};

// The last path component of the name without its extension ("fonts/Avenir
// Next.ttf" asks for "Avenir Next").
std::string fontNameOf(const std::string& name);

// The font the name asks for (see above), or none.
FontFile findFont(const std::string& name);
// fontconfig's sans-serif; none only when fontconfig has no font at all.
FontFile systemFont();
// A font that has a glyph for the code point, or none.
FontFile fontForCharacter(char32_t codepoint);

// Adds the fonts in that folder (the application's shipped fonts) to those
// found by name; false when fontconfig cannot read it.
bool registerApplicationFonts(const std::string& directory);

} // namespace kite2d
