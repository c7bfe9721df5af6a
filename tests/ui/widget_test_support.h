#pragma once
// Fixtures the widget tests share: a recorder in place of the message box,
// and the named controls of a window.

#include <QObject>
#include <QString>
#include <QWidget>
#include <vector>

#include "platform/platform.h"

namespace velmora::test {

/// A message box as the program asked for it.
struct ShownMessage {
    QString text;
    QString caption;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
};

/// Puts a recorder in place of the message box: each box the program asks
/// for goes to the end of `shown` and is answered with `*answer` as it stands
/// at that moment, or with OK when no answer is given. Both must outlive the
/// recorder (restoreDefaultServices() removes it).
inline void recordMessageBoxes(std::vector<ShownMessage>& shown, const platform::MessageAnswer* answer = nullptr)
{
    platform::services().messageBox = [&shown, answer](QWidget*, const QString& text, const QString& caption,
                                                       platform::MessageIcon icon, platform::MessageButtons buttons) {
        shown.push_back({text, caption, icon, buttons});
        return answer != nullptr ? *answer : platform::MessageAnswer::Ok;
    };
}

/// The child of `parent` named `name`; the test program stops when there is
/// none, since every later check would only fail on a null pointer.
template <class T = QWidget>
T* namedChild(const QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no control %s", name);
    }
    return found;
}

}  // namespace velmora::test
