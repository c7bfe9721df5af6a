// The desktop program: one main window; its close ends the program with 0.

#include <QApplication>
#include <QFont>

#include "app/main_window.h"
#include "platform/platform.h"

int main(int argc, char** argv)
{
    // The program reads no command line: Qt gets only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    // The window places itself and keeps a fixed frame: an X11 display (or
    // XWayland) unless the user names another platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
    // The windows are laid out in dialog units of a small dialog font; the
    // desktop's larger default would cut their texts short.
    QFont font = QApplication::font();
    font.setPointSizeF(velmora::platform::kDialogFontPoints);
    QApplication::setFont(font);

    velmora::MainWindow window;
    QApplication::setWindowIcon(window.windowIcon());
    window.show();
    return QApplication::exec();
}
