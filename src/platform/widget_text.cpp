#include "platform/widget_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace velmora::platform {

namespace {

/// The smallest point size a label or button text is shrunk to.
constexpr qreal kSmallestFittedPoints = 6.0;
constexpr qreal kShrinkStepPoints = 0.5;

}  // namespace

QString qText(TextKey key)
{
    return QString::fromUtf8(text(key));
}

QString qString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString qString(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QFont fittedFont(const QWidget& control, const QString& text, int margins, FontFit fit)
{
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    QFont font = control.parentWidget()->font();
    const int room = control.width() - margins;
    const auto fits = [&] { return QFontMetrics(font).horizontalAdvance(shown) <= room; };
    if (fit == FontFit::CondenseThenShrink && !fits()) {
        font.setStretch(QFont::Condensed);
    }
    while (!fits() && font.pointSizeF() - kShrinkStepPoints >= kSmallestFittedPoints) {
        font.setPointSizeF(font.pointSizeF() - kShrinkStepPoints);
    }
    return font;
}

int buttonMargins(const QPushButton& button)
{
    const QStyle& style = *button.style();
    return 2 * (style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
                style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button));
}

void setFittingText(QLabel& label, const QString& text, FontFit fit)
{
    label.setText(text);
    label.setFont(fittedFont(label, text, 0, fit));
}

void setFittingText(QPushButton& button, const QString& text)
{
    button.setText(text);
    button.setFont(fittedFont(button, text, buttonMargins(button)));
}

}  // namespace velmora::platform
