#pragma once
// The program's colours, each named once for the part it plays. Style sheet
// text names them as `@name` through palette::sheet (checked while compiling);
// painting code takes a QColor from Colour::color().

#include <QColor>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvane::palette {

struct Colour {
    std::uint32_t rgb;  // 0xRRGGBB

    constexpr int red() const { return static_cast<int>((rgb >> 16) & 0xff); }
    constexpr int green() const { return static_cast<int>((rgb >> 8) & 0xff); }
    constexpr int blue() const { return static_cast<int>(rgb & 0xff); }

    QColor color(int alpha = 255) const { return QColor(red(), green(), blue(), alpha); }
    // As style sheet text: "#rrggbb".
    QString css() const;
    // As style sheet text with a translucency, given as the sheet writes it
    // ("0.4" of 1, or "40" of 255): "rgba(r, g, b, alpha)".
    QString css(std::string_view alpha) const;
};

// Every colour once: X(name, 0xRRGGBB). A new colour joins this list.
#define QRVN_PALETTE(X)                                            \
    /* Slates and greys: surfaces, borders, text */                \
    X(scan_page_bg, 0x080e1a)                                      \
    X(notice_icon_panel, 0x080e18)                                 \
    X(console_bg, 0x090d16)                                        \
    X(hero_gradient_start, 0x0a1120)                               \
    X(card_body_bg, 0x0b1220)                                      \
    X(tab_underline, 0x0d111a)                                     \
    X(page_bg, 0x0f172a)                                           \
    X(dialog_bg, 0x0f1624)                                         \
    X(side_panel_bg, 0x111827)                                     \
    X(hero_gradient_mid, 0x131c31)                                 \
    X(settings_content_bg, 0x151b2b)                               \
    X(sidebar_bg, 0x171c2c)                                        \
    X(alert_box_bg, 0x1a1512)                                      \
    X(ribbon_bg, 0x1a2033)                                         \
    X(bottom_bar_bg, 0x1a2035)                                     \
    X(row_hover_bg, 0x1a2540)                                      \
    X(dialog_border, 0x1d293b)                                     \
    X(table_alternate_row, 0x1e2338)                               \
    X(surface_raised, 0x1e293b)                                    \
    X(dialog_field_bg, 0x1f293d)                                   \
    X(content_bg, 0x212840)                                        \
    X(table_row_hover, 0x232a44)                                   \
    X(control_bg, 0x252b3d)                                        \
    X(title_bar_bg, 0x252730)                                      \
    X(sidebar_hover, 0x252e42)                                     \
    X(card_separator, 0x29374a)                                    \
    X(status_bar_bg, 0x2b2b2b)                                     \
    X(table_grid, 0x2b3148)                                        \
    X(update_dialog_bg, 0x2c3554)                                  \
    X(tab_border, 0x2d354d)                                        \
    X(button_pressed_grey, 0x2d3748)                               \
    X(panel_divider, 0x2f3340)                                     \
    X(row_divider, 0x2f344a)                                       \
    X(back_button_bg, 0x2f3548)                                    \
    X(border_default, 0x334155)                                    \
    X(dialog_secondary_button, 0x374151)                           \
    X(settings_border, 0x3a3a3a)                                   \
    X(toggle_off, 0x3a3f55)                                        \
    X(back_button_hover, 0x3a4160)                                 \
    X(alert_box_border, 0x3d2215)                                  \
    X(text_dim, 0x475569)                                          \
    X(dialog_border_light, 0x4a5568)                               \
    X(dialog_secondary_hover, 0x4b5563)                            \
    X(tab_text_inactive, 0x5a6478)                                 \
    X(status_bar_border, 0x5e5e5e)                                 \
    X(text_faint, 0x64748b)                                        \
    X(button_hover_grey, 0x718096)                                 \
    X(dialog_text_disabled, 0x8892a6)                              \
    X(card_caption, 0x8ea1bb)                                      \
    X(text_muted, 0x94a3b8)                                        \
    X(text_disabled, 0xa0aec0)                                     \
    X(button_text_disabled, 0xa0a0a0)                              \
    X(ribbon_version_text, 0xaaaaaa)                               \
    X(settings_text_muted, 0xaab4c8)                               \
    X(ribbon_info_text, 0xbbbbbb)                                  \
    X(text_secondary, 0xcbd5e1)                                    \
    X(remove_text_disabled, 0xcbd5e0)                              \
    X(button_disabled_bg, 0xd3d3d3)                                \
    X(settings_text, 0xd6dbe6)                                     \
    X(text_light, 0xe2e8f0)                                        \
    X(card_title_text, 0xe5e7eb)                                   \
    X(card_text, 0xe8edf5)                                         \
    X(text_bright, 0xf1f5f9)                                       \
    X(notice_heading, 0xf2f5fa)                                    \
    X(text_primary, 0xf8fafc)                                      \
    X(ring_text, 0xf0f5ff)                                         \
    X(white, 0xffffff)                                             \
    X(black, 0x000000)                                             \
    X(base_text, 0x222222)                                         \
    /* Blues: the accent and its states */                         \
    X(accent, 0x2b7cff)                                            \
    X(accent_hover, 0x1f5fd6)                                      \
    X(accent_disabled, 0x1a4b9c)                                   \
    X(accent_light, 0x3b82f6)                                      \
    X(accent_strong, 0x2563eb)                                     \
    X(nav_selected_hover, 0x4a97f5)                                \
    X(notice_accept, 0x2864df)                                     \
    X(notice_accept_hover, 0x3472ed)                               \
    X(notice_accept_pressed, 0x2157c6)                             \
    X(update_all, 0x0078d4)                                        \
    X(update_all_hover, 0x005a9e)                                  \
    X(info_sky, 0x38bdf8)                                          \
    X(info_sky_light, 0x7dd3fc)                                    \
    X(sky_deep, 0x0ea5e9)                                          \
    X(badge_blue_fill, 0x142b49)                                   \
    X(badge_blue_border, 0x2563a8)                                 \
    X(badge_blue_text, 0x93c5fd)                                   \
    X(ring_glow, 0x3c64ff)                                         \
    X(ring_arc, 0x6478ff)                                          \
    X(ring_hover_disc, 0x5064dc)                                   \
    X(ring_percent_sign, 0xa0afd2)                                 \
    X(ring_dot, 0xb4beff)                                          \
    X(ring_dot_hover, 0xc8d2ff)                                    \
    /* Violets: progress of installs and restores */               \
    X(indigo, 0x6366f1)                                            \
    X(indigo_light, 0x818cf8)                                      \
    X(indigo_deep, 0x4f46e5)                                       \
    X(violet, 0x8b5cf6)                                            \
    X(purple, 0xa855f7)                                            \
    X(fuchsia, 0xd946ef)                                           \
    /* Greens: success and health */                               \
    X(success, 0x10b981)                                           \
    X(success_light, 0x34d399)                                     \
    X(success_pale, 0x6ee7b7)                                      \
    X(success_deep, 0x059669)                                      \
    X(success_darker, 0x047857)                                    \
    X(success_disc, 0x064e3b)                                      \
    X(badge_green_fill, 0x073b32)                                  \
    X(badge_green_mark, 0x10c99a)                                  \
    X(badge_green_text, 0x42e8be)                                  \
    X(status_value_default, 0x4cd964)                              \
    X(health_good, 0x44a04d)                                       \
    /* Ambers and oranges: warnings, outdated drivers, declines */ \
    X(warning, 0xf59e0b)                                           \
    X(warning_light, 0xfbbf24)                                     \
    X(warning_deep, 0xb45309)                                      \
    X(warning_dark, 0xd97706)                                      \
    X(caution, 0xf5c45c)                                           \
    X(alert_orange, 0xff7517)                                      \
    X(alert_orange_hover, 0xff842e)                                \
    X(alert_orange_pressed, 0xe9660d)                              \
    X(outdated, 0xf97316)                                          \
    X(outdated_light, 0xfb923c)                                    \
    X(about_heading, 0xff8c00)                                     \
    /* Reds: errors, closing, removing */                          \
    X(danger, 0xef4444)                                            \
    X(danger_deep, 0xdc2626)                                       \
    X(danger_light, 0xf87171)                                      \
    X(close_red, 0xe81123)                                         \
    X(close_red_hover, 0xc50f1f)                                   \
    X(remove_red, 0xe53e3e)                                        \
    X(remove_red_hover, 0xc53030)                                  \
    X(remove_red_disabled, 0x742a2a)                               \
    /* The crash reporter's own darker, neutral look */            \
    X(crash_bg, 0x1c1c22)                                          \
    X(crash_section_bg, 0x18181e)                                  \
    X(crash_progress_bg, 0x161b22)                                 \
    X(crash_border, 0x30363d)                                      \
    X(crash_divider, 0x27272a)                                     \
    X(crash_text, 0xd4d4d8)                                        \
    X(crash_title, 0xf1f1f1)                                       \
    X(crash_body, 0xa1a1aa)                                        \
    X(crash_subtle, 0x71717a)                                      \
    X(crash_disabled, 0x3f3f46)                                    \
    X(crash_heading, 0x58a6ff)                                     \
    X(crash_status, 0x60a5fa)                                      \
    X(crash_progress, 0x1f6feb)                                    \
    X(crash_banner_accent, 0xc0392b)                               \
    X(crash_close, 0xcf222e)                                       \
    X(crash_close_hover, 0xa61a24)                                 \
    X(crash_close_pressed, 0x8b141e)

#define QRVN_PALETTE_CONSTANT(name, value) inline constexpr Colour name{value};
QRVN_PALETTE(QRVN_PALETTE_CONSTANT)
#undef QRVN_PALETTE_CONSTANT

struct NamedColour {
    std::string_view name;
    Colour colour;
};

#define QRVN_PALETTE_ENTRY(name, value) NamedColour{#name, Colour{value}},
inline constexpr NamedColour all[] = {QRVN_PALETTE(QRVN_PALETTE_ENTRY)};
#undef QRVN_PALETTE_ENTRY

// The colour of that name, or null.
constexpr const Colour* find(std::string_view name) {
    for (const NamedColour& entry : all)
        if (entry.name == name) return &entry.colour;
    return nullptr;
}

namespace detail {

constexpr bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }
constexpr bool is_alpha_char(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '%'; }

// Reached only while compiling a sheet that names no palette colour.
void unknown_palette_colour_in_sheet();

}  // namespace detail

// Sheet text naming palette colours: "@name" stands for the colour, "@name/0.4"
// (or "@name/40", "@name/%1") for it with that translucency. Built from a literal only,
// and every name is checked while compiling.
class SheetText {
public:
    template <std::size_t N>
    consteval SheetText(const char (&text)[N]) : text_(text, N - 1) {
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] != '@') continue;
            std::size_t end = i + 1;
            while (end < text_.size() && detail::is_name_char(text_[end])) ++end;
            if (!find(text_.substr(i + 1, end - i - 1))) detail::unknown_palette_colour_in_sheet();
            i = end - 1;
        }
    }
    constexpr std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

// The sheet with every named colour written out.
QString sheet(SheetText text);

}  // namespace quorvane::palette
