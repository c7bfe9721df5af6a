#include "platform/accessible_names.h"

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "platform/page_support.h"
#include "platform/widget_text.h"
#include "text/text_catalogue.h"

namespace velmora::platform {

namespace {

/// Controls with no label before them, and what they are called.
struct OwnName {
    std::string_view control;
    TextKey text;
};
constexpr OwnName kOwnNames[] = {
    {"IDC_LISTVIEW3105", TXT_ACC_RESULTS},
    {"DISPLAY", TXT_ACC_DISPLAY},
    {"CB_DELAY", TXT_ACC_DELAY_MS},
};

const OwnName* ownNameOf(std::string_view control)
{
    for (const OwnName& own : kOwnNames) {
        if (own.control == control) {
            return &own;
        }
    }
    return nullptr;
}

}  // namespace

QString spokenText(const QString& text)
{
    QString spoken;
    spoken.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&&" is a shown "&"; a single "&" only marks the next letter.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        spoken += text[i];
    }
    return spoken;
}

void nameControls(QWidget& page, const PageTemplate& layout)
{
    QLabel* label = nullptr;
    for (const ControlTemplate& entry : layout.controls) {
        QWidget* widget = control<QWidget>(page, entry.name);
        if (entry.kind == ControlKind::Label) {
            label = qobject_cast<QLabel*>(widget);
            continue;
        }
        QLabel* before = label;
        label = nullptr;
        if (const OwnName* own = ownNameOf(entry.name)) {
            widget->setAccessibleName(qText(own->text));
        } else if (qobject_cast<QAbstractButton*>(widget) != nullptr) {
            // Qt names a button by its text as it stands, so Start keeps
            // its name right while it reads Cancel during a run.
        } else if (before != nullptr) {
            before->setBuddy(widget);
            widget->setAccessibleName(spokenText(before->text()));
        }
    }
}

}  // namespace velmora::platform
