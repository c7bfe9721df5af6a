#pragma once
// The two pages' dialog templates: every control's resource name, kind and
// place in dialog units, in creation (and so tab) order. Data only; the
// pages build themselves from it with platform::createControls.

#include <array>
#include <span>
#include <string_view>

namespace velmora::platform {

enum class ControlKind {
    Label,
    PushButton,
    ComboBox,
    /// A combo whose field takes typing: what is typed stays as typed.
    EditableComboBox,
    /// A control the page makes itself (lists, the display), placed here.
    Custom,
};

struct ControlTemplate {
    std::string_view name;
    ControlKind kind;
    int x;
    int y;
    int width;
    int height;
    /// Combo boxes: the height of the dropped-down list, which sets how many
    /// items it shows at once, and lets the field grow to the style's
    /// height; 0 leaves the toolkit's default and the field as given.
    int listHeight = 0;
};

struct PageTemplate {
    int width;
    int height;
    std::span<const ControlTemplate> controls;
    /// The status bar at the page's bottom edge and its parts, named
    /// `statusPartPrefix` with the part number appended.
    std::string_view statusBarName;
    std::string_view statusPartPrefix;
};

namespace page_template_detail {

using enum ControlKind;

inline constexpr std::array<ControlTemplate, 13> kBenchmarkControls{{
    {"S_ALGORITHMS", Label, 8, 7, 121, 9},
    {"IDC_LISTVIEW3120", Custom, 8, 17, 131, 57},
    {"B_SELECTALL", PushButton, 8, 78, 60, 13},
    {"B_SELECTNONE", PushButton, 79, 78, 60, 13},
    {"S_DATA", Label, 155, 21, 111, 10},
    {"CB_DATA2", ComboBox, 271, 18, 77, 12, 100},
    {"S_INITVALUE", Label, 155, 37, 111, 10},
    {"CB_INITVALUE", EditableComboBox, 271, 34, 77, 12, 80},
    {"S_ELEMENTS", Label, 155, 53, 111, 10},
    {"CB_ELEMENTS2", EditableComboBox, 271, 50, 77, 12, 130},
    {"B_OPTIONS", PushButton, 234, 78, 53, 13},
    {"B_START2", PushButton, 295, 78, 53, 13},
    {"IDC_LISTVIEW3105", Custom, 3, 96, 352, 88},
}};

inline constexpr std::array<ControlTemplate, 15> kAnimationControls{{
    {"S_ALGORITHM", Label, 8, 7, 111, 10},
    {"CB_ALGORITHM", ComboBox, 124, 4, 107, 13},
    {"S_DATA2", Label, 8, 23, 111, 10},
    {"CB_DATA", ComboBox, 124, 20, 107, 13},
    {"B_GENERATE", PushButton, 234, 20, 53, 13},
    {"S_INITVALUE", Label, 8, 39, 111, 10},
    {"CB_INITVALUE", EditableComboBox, 124, 36, 107, 13},
    {"S_ELEMENTS2", Label, 8, 55, 111, 10},
    {"CB_ELEMENTS", ComboBox, 124, 52, 107, 13},
    {"B_OPTIONS", PushButton, 295, 52, 53, 13},
    {"S_DELAY", Label, 8, 71, 111, 10},
    {"CB_DELAYPOS", ComboBox, 124, 68, 107, 13},
    {"CB_DELAY", ComboBox, 234, 68, 53, 13},
    {"B_START", PushButton, 295, 68, 53, 13},
    {"DISPLAY", Custom, 3, 86, 352, 98},
}};

}  // namespace page_template_detail

/// The "Tabular representation" page.
inline constexpr PageTemplate kBenchmarkPageTemplate{
    359, 201, page_template_detail::kBenchmarkControls, "STATUSBAR2104", "STATUSPART",
};

/// The "Graphical representation" page.
inline constexpr PageTemplate kAnimationPageTemplate{
    359, 201, page_template_detail::kAnimationControls, "STATUSBAR", "STATUS_PART",
};

}  // namespace velmora::platform
