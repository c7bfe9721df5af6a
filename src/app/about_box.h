#pragma once
// Dialog 4000: title, copyright and three link labels that open the maker's
// e-mail, the maker's website and the toolkit's website through the desktop.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;

namespace velmora {

/// The program's fixed addresses and copyright line.
namespace about {
inline constexpr const char* kEmailAddress = "info@hallwick.example";
inline constexpr const char* kMakerWebsite = "https://www.hallwick.example";
inline constexpr const char* kToolkitWebsite = "https://www.quandel.example";
inline constexpr const char* kCopyright = "Copyright \u00a9 2026 Hallwick";

/// Link colours, normal and while the pointer is over the link.
inline const QColor kLinkColour{0, 0, 255};
inline const QColor kLinkHoverColour{15, 153, 60};
}  // namespace about

class AboutBox : public QDialog {
    Q_OBJECT

public:
    /// A modal box owned by `owner`, with the texts of the active language.
    explicit AboutBox(QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* addLabel(const char* name, const QRect& geometry, const QString& text, Qt::Alignment alignment);
    QLabel* addLink(const char* name, const QRect& geometry, const QString& text);
    /// The pointer is now inside or outside `link`.
    void pointerAt(QLabel* link, bool inside);
    void click(QLabel* link);
    /// Colour of `link` and the caption beside it, from the hover state.
    void paintLink(QLabel* link);
    [[nodiscard]] QString linkTarget(const QLabel* link) const;

    QLabel* m_emailCaption = nullptr;
    QLabel* m_toolkitCaption = nullptr;
    QLabel* m_emailLink = nullptr;
    QLabel* m_makerLink = nullptr;
    QLabel* m_toolkitLink = nullptr;
    QPushButton* m_ok = nullptr;

    /// The link that follows the pointer: from its first move over it while
    /// the box is active until the pointer leaves it. One at a time.
    QLabel* m_tracking = nullptr;
    /// The tracked link shows as hovered; a click clears this until the
    /// pointer has left and come back.
    bool m_linkHover = false;
};

}  // namespace velmora
