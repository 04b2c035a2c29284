#pragma once
// Sheets of the Overview page's cards: the scan card, the system specs card
// with its rows, and the driver stats panel.

#include <QString>

#include "ui/palette.h"

namespace quorvane::styles {

// The caption over a scan date.
QString overview_stat_caption_style();
QString overview_main_card_style();
QString overview_specs_card_style();
// The specs card's left part, behind the turning engine.
QString overview_brand_style();
// A specs row, edged in its accent, its title in the accent too.
QString overview_spec_row_style(palette::Colour accent);
QString overview_spec_title_style(palette::Colour accent);
QString overview_spec_value_style();
QString overview_stats_title_style();
QString overview_stat_icon_style();
QString overview_stat_title_style();
QString overview_stat_count_style(palette::Colour accent);
// The big verdict under the scan card: green when every driver is current.
QString overview_verdict_style(bool all_current);

}  // namespace quorvane::styles
