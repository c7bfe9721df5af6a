#pragma once
// Names for assistive technology: what a screen reader says for each control
// of a page, in the active language.

#include <QString>

#include "platform/page_templates.h"

class QWidget;

namespace velmora::platform {

/// A label's or button's text as spoken: without its mnemonic marks.
QString spokenText(const QString& text);

/// Gives every control of `layout` on `page` its accessible name from the
/// texts the page shows now: a field after a label becomes the label's buddy
/// and takes its text, a button keeps Qt's name from its text, and the controls no label
/// stands before (the lists, the display, the second delay field) a text of
/// their own. Call again after a language switch.
void nameControls(QWidget& page, const PageTemplate& layout);

}  // namespace velmora::platform
