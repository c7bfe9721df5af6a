#pragma once
// Texts into widgets: the catalogue's UTF-8 strings as QStrings, and label
// and button texts fitted into places laid out for the narrow dialog font.

#include <QFont>
#include <QString>
#include <string_view>

#include "text/text_catalogue.h"

class QLabel;
class QPushButton;
class QWidget;

namespace velmora::platform {

/// The text of `key` in the active language.
QString qText(TextKey key);
/// UTF-8 from the engine or the catalogue, length taken as given.
QString qString(std::string_view utf8);
/// A NUL-terminated UTF-8 string.
QString qString(const char* utf8);

/// What may be done to a font that is too wide for its place.
enum class FontFit {
    /// Smaller point sizes only.
    Shrink,
    /// A condensed face first, then smaller point sizes.
    CondenseThenShrink,
};

/// The font for `text` in `control`: its parent's font or, when that is too
/// wide for the control's width less `margins` (the places were laid out for
/// a narrower dialog font), the same font fitted by `fit`, down to six
/// points at the smallest. "&" mnemonic marks take no room.
QFont fittedFont(const QWidget& control, const QString& text, int margins = 0, FontFit fit = FontFit::Shrink);

/// The room a push button's frame and margins take from its text.
int buttonMargins(const QPushButton& button);

/// Sets the text with the font fitted to it.
void setFittingText(QLabel& label, const QString& text, FontFit fit = FontFit::Shrink);
void setFittingText(QPushButton& button, const QString& text);

}  // namespace velmora::platform
